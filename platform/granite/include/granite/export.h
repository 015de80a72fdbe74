// Symbol visibility of the toolkit library.
#pragma once

#if defined(_WIN32)
#if defined(GRANITE_BUILDING)
#define GRANITE_API __declspec(dllexport)
#else
#define GRANITE_API __declspec(dllimport)
#endif
#else
#define GRANITE_API __attribute__((visibility("default")))
#endif
