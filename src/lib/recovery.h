// What the program keeps in the user's data folder so that a crash of the
// host, of the whole program or of the machine loses at most the last
// moments of work: the page's recovery copy of its unsaved work, one per run
// of the program and named by the run's id, and the old contents of a file
// that a save writes over in place (save_aside.h).
#pragma once

#include <string>
#include <vector>

#include "file_io.h"
#include "platform.h"
#include "save_aside.h"
#include "util/expected.h"

namespace brindlet {

// $XDG_DATA_HOME/<app id> when that variable holds an absolute path, else
// $HOME/.local/share/<app id>.
Expected<std::string> data_folder(Platform& platform);

// This run's recovery copy in the data folder: "work-<run id>.recovery".
std::string recoveryCopyPath(const std::string& folder, int run);

struct RecoveryStart {
  std::string copy;
  std::vector<CutOffSave> saves;
};

// Readies this run's recovery copy, once the data folder exists: the saves
// that ended runs left cut off are finished first; then, when this run has no
// copy yet, the newest copy that holds work and that a run which ended left
// becomes this run's own (it is renamed, so that it is never offered twice),
// or else an empty one is made; the empty copies of ended runs are removed.
Expected<RecoveryStart> startRecovery(const WriteRun& run);

// The writes of this run, as the platform knows it: its id, the other runs
// that are going, and the data folder for the old contents of a file written
// in place (none when there is no data folder).
WriteRun writeRunOf(Platform& platform);

// Removes this run's recovery copy: called when the program ends with no
// unsaved work, which the copy would otherwise bring back.
void removeRecoveryCopy(Platform& platform);

}  // namespace brindlet
