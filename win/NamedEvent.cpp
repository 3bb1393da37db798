/*
 * Creates or opens the named event; a failed creation or a timed-out wait leaves it unclaimed.
 */
#include "win/NamedEvent.h"

namespace lmv::win {

NamedEvent::NamedEvent(const std::wstring& name, unsigned waitMs)
    : event_(CreateEventW(nullptr, FALSE, TRUE, name.c_str())) {
  claimed_ = event_ && WaitForSingleObject(event_.get(), waitMs) == WAIT_OBJECT_0;
}

}  // namespace lmv::win
