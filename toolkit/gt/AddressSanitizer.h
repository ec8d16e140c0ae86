#pragma once
// Q9_ADDRESS_SANITIZER is defined (as 1) when this code is built with AddressSanitizer, under GCC
// (__SANITIZE_ADDRESS__) or Clang (__has_feature). Code that pools, poisons or measures memory
// itself, and the tests of it, ask this one place.
#if defined(__SANITIZE_ADDRESS__)
#define Q9_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q9_ADDRESS_SANITIZER 1
#endif
#endif
