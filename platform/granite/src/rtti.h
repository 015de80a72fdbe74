// Definition of a toolkit class's descriptor (see GRANITE_RTTI).
#pragma once

#include "granite/xobject.h"

// Each class gets one static descriptor, built on first use. Asking the base for its descriptor
// builds that one first, whatever the order of definitions.
#define GRANITE_DEFINE_CLASS(Class, Base)                                                          \
    const xrtti* Class::getClassRtti() {                                                           \
        static const xrtti rtti{#Class, Base::getClassRtti()};                                     \
        return &rtti;                                                                              \
    }
