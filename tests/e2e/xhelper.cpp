// What the end-to-end test asks of its X server, which runs no window
// manager:
//
//   xhelper close <pid>   asks the windows of a process to close, as a window
//                         manager's close button does (WM_DELETE_WINDOW);
//                         exit 1 when it has no window
//   xhelper count <pid>   prints the number of its mapped windows
//   xhelper visible <id>  prints 1 when that window is mapped, else 0
//   xhelper caps on|off   locks or unlocks Caps Lock
//   xhelper caps state    prints on or off
//   xhelper time          prints the server's time now (ms, as in its events)
//   xhelper titles <id>   prints the window's title, then each new one as
//                         it is set, a line each, until the window is gone
//   xhelper usertime <id> prints the time of the last key or button press the
//                         window's toolkit took (_NET_WM_USER_TIME), 0 when
//                         it has none, gone when the window is gone
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

std::vector<Window> windowsOf(Display* display, long pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int n = 0;
  std::vector<Window> found;
  if (!XQueryTree(display, root, &root, &parent, &children, &n)) return found;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
        attributes.override_redirect)
      continue;
    if (windowPid(display, children[i], pidAtom) == pid) found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int caps(Display* display, const char* what) {
  int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return 1;
  if (std::strcmp(what, "state") == 0) {
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 1;
    std::printf("%s\n", (state.locked_mods & LockMask) ? "on" : "off");
    return 0;
  }
  bool on = std::strcmp(what, "on") == 0;
  if (!on && std::strcmp(what, "off") != 0) return 2;
  if (!XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0)) return 1;
  XSync(display, False);
  return 0;
}

// The server's time: the stamp of a property change on a window of our own.
int serverTime(Display* display) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);
  Atom atom = XInternAtom(display, "XHELPER_TIME", False);
  XChangeProperty(display, window, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  do XWindowEvent(display, window, PropertyChangeMask, &event);
  while (event.type != PropertyNotify);
  std::printf("%lu\n", static_cast<unsigned long>(event.xproperty.time));
  XDestroyWindow(display, window);
  return 0;
}

bool gone = false;

// GTK keeps the time on the window that _NET_WM_USER_TIME_WINDOW names when
// a window manager asks for it, else on the window itself.
int userTime(Display* display, Window window) {
  XSetErrorHandler([](Display*, XErrorEvent*) {
    gone = true;
    return 0;
  });
  auto cardinal = [&](Window w, const char* name, Atom type) -> unsigned long {
    Atom actual;
    int format;
    unsigned long count, after, value = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
      value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
  };
  unsigned long time = cardinal(window, "_NET_WM_USER_TIME", XA_CARDINAL);
  if (Window other = cardinal(window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW))
    time = std::max(time, cardinal(other, "_NET_WM_USER_TIME", XA_CARDINAL));
  XSync(display, False);
  if (gone)
    std::printf("gone\n");
  else
    std::printf("%lu\n", time);
  return 0;
}

std::string titleOf(Display* display, Window window, Atom name, Atom utf8) {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &actual, &format, &count, &after,
                         &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

// Follows the title through the server's property events, so that no title
// is missed however briefly it shows.
int titles(Display* display, Window window) {
  XSetErrorHandler([](Display*, XErrorEvent*) {
    gone = true;
    return 0;
  });
  Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
  XSync(display, False);
  if (gone) return 1;
  std::string last = titleOf(display, window, name, utf8);
  std::printf("%s\n", last.c_str());
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify) return 0;
    if (event.type != PropertyNotify || event.xproperty.atom != name) continue;
    std::string title = titleOf(display, window, name, utf8);
    if (title == last) continue;
    last = title;
    std::printf("%s\n", title.c_str());
    std::fflush(stdout);
  }
}

int main(int argc, char** argv) {
  bool timeAsked = argc == 2 && std::strcmp(argv[1], "time") == 0;
  if (!timeAsked &&
      (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "count") != 0 &&
                     std::strcmp(argv[1], "caps") != 0 && std::strcmp(argv[1], "visible") != 0 &&
                     std::strcmp(argv[1], "usertime") != 0 && std::strcmp(argv[1], "titles") != 0))) {
    std::fprintf(
        stderr,
        "usage: xhelper close|count <pid> | visible|usertime|titles <id> | caps on|off|state | time\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xhelper: no display\n");
    return 2;
  }
  if (std::strcmp(argv[1], "titles") == 0) return titles(display, std::strtoul(argv[2], nullptr, 0));
  if (timeAsked || std::strcmp(argv[1], "usertime") == 0) {
    int result = timeAsked ? serverTime(display) : userTime(display, std::strtoul(argv[2], nullptr, 0));
    XCloseDisplay(display);
    return result;
  }
  if (std::strcmp(argv[1], "caps") == 0) {
    int result = caps(display, argv[2]);
    XCloseDisplay(display);
    return result;
  }
  if (std::strcmp(argv[1], "visible") == 0) {
    // A window that is gone raises an X error; it counts as not visible.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    Window window = std::strtoul(argv[2], nullptr, 0);
    bool mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    std::printf("%d\n", mapped ? 1 : 0);
    XCloseDisplay(display);
    return 0;
  }
  long pid = std::strtol(argv[2], nullptr, 10);
  std::vector<Window> windows = windowsOf(display, pid);
  if (std::strcmp(argv[1], "count") == 0) {
    std::printf("%zu\n", windows.size());
    XCloseDisplay(display);
    return 0;
  }
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (Window w : windows) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
  }
  XFlush(display);
  XCloseDisplay(display);
  return windows.empty() ? 1 : 0;
}
