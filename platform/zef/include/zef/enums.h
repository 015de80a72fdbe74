// Enumerations shared by the host's interfaces.
#pragma once

#include <cstdint>

namespace ZEF {

// 1 means specified; any other value means not specified.
enum IsValueSpecifiedEnum : std::int32_t { kNotSpecified = 0, kSpecified = 1 };

enum SnapshotVersionEnum : std::int32_t {
    kSnapshotVersion0 = 0,
    kSnapshotVersion1 = 1,
    kSnapshotVersion2 = 2,
    // The current form: a value of its own, neither of the older forms.
    kSnapshotVersionCurrent = 3,
};

// Units of length, angle, mass and time. The host owns the catalogue; the
// producer hands over the numbers it maps from the toolkit's unit codes, so the
// stand-in names only the "unknown" value.
enum UnitTypeEnum : std::int32_t {
    kUnitUnknown = 0,
};

// Who reports a problem; the producer reports as role 2.
enum ComponentRoleEnum : std::int32_t {
    kRoleHost = 0,
    kRoleConsumer = 1,
    kRoleProducer = 2,
};

} // namespace ZEF
