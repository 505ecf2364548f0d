#pragma once
// <coroutine>, or where the C++ library has only the pre-standard <experimental/coroutine> (the
// web compiler's), its types under the standard names. The compiler itself finds them there.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
