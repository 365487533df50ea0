#include "answer.h"

#include <memory>
#include <new>

namespace brindlet {

std::string failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    if (e.what() && *e.what()) return e.what();
  } catch (...) {
  }
  return "the command failed";
}

Reply answerOnce(Reply reply) {
  struct State {
    Reply reply;
    bool answered = false;
  };
  auto state = std::make_shared<State>(State{std::move(reply)});
  return [state](Answer answer) {
    if (state->answered) return;
    // Marked first: a reply that fails is entered once more, with the error,
    // and never again.
    state->answered = true;
    std::exception_ptr failure;
    try {
      state->reply(std::move(answer));
      return;
    } catch (...) {
      failure = std::current_exception();
    }
    try {
      state->reply(Answer::error(failureText(failure)));
    } catch (...) {
      // Nothing more can be sent; the program itself goes on.
    }
  };
}

}  // namespace brindlet
