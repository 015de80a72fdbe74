// Symbol visibility of the host framework's libraries.
#pragma once

#if defined(_WIN32)
#define ZEF_API_EXPORT __declspec(dllexport)
#define ZEF_API_IMPORT __declspec(dllimport)
#else
#define ZEF_API_EXPORT __attribute__((visibility("default")))
// Same attribute as the export form, so off Windows ZEF_API_BUILDING makes no difference to what
// ZEF_API expands to.
#define ZEF_API_IMPORT __attribute__((visibility("default")))
#endif

#if defined(ZEF_API_BUILDING)
#define ZEF_API ZEF_API_EXPORT
#else
#define ZEF_API ZEF_API_IMPORT
#endif
