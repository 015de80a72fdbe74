// The translator utilities shared by the whole producer.
#pragma once

#include "producer/file_errors.h"
#include "producer/model_open.h"
#include "producer/probe.h"
#include "producer/query_result.h"
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
