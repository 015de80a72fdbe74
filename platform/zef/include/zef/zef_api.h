// Everything of the host's API library.
#pragma once

#include "zef/changekey.h"
#include "zef/collector.h"
#include "zef/component.h"
#include "zef/enums.h"
#include "zef/exceptions.h"
#include "zef/fileinfo.h"
#include "zef/geometry.h"
#include "zef/ids.h"
#include "zef/idset.h"
#include "zef/object.h"
#include "zef/options.h"
#include "zef/producer.h"
#include "zef/strings.h"
#include "zef/style.h"
#include "zef/util.h"
#include "zef/values.h"
