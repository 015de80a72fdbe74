// The Granite toolkit API, as the producer uses it.
#pragma once

#include "granite/annotations.h"
#include "granite/attributes.h"
#include "granite/conversion.h"
#include "granite/datums.h"
#include "granite/errors.h"
#include "granite/features.h"
#include "granite/items.h"
#include "granite/lists.h"
#include "granite/model.h"
#include "granite/session.h"
#include "granite/surfaces.h"
#include "granite/tessellation.h"
#include "granite/xobject.h"
#include "granite/xstring.h"
