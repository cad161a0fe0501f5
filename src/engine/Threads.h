#pragma once
// Whether this program may start threads of its own. The desktop's may; the
// browser build has none, and there std::async would wait for ever instead
// of failing, so code with a way of its own without threads asks first.
namespace eng {

bool threadsAvailable();

}  // namespace eng
