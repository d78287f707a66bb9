// Whether this build runs under the address sanitizer, which cannot follow a switch of stacks
// and whose allocator maps its shadow up front and keeps freed blocks in a quarantine.
#pragma once

namespace rtl {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace rtl
