/*
 * Implements the value setters of CustomProperty and ViewData and the default answers of
 * FileProperties. A CustomProperty holds one typed value at a time, and type_ tells which member
 * is current. A FileProperties subclass overrides just the queries it can answer; the rest report
 * that nothing is specified.
 */
#include "zef/fileinfo.h"

namespace ZEF {

// Each overload writes only the member for its own type. A property set to 5 and later to true
// still has 5 in int_, so readers must check type_ before picking a member.
void CustomProperty::SetProperty(const UTF16String& name, int value) {
    name_ = name, type_ = kInteger, int_ = value;
}
void CustomProperty::SetProperty(const UTF16String& name, bool value) {
    name_ = name, type_ = kBool, bool_ = value;
}
void CustomProperty::SetProperty(const UTF16String& name, double value) {
    name_ = name, type_ = kReal, real_ = value;
}
void CustomProperty::SetProperty(const UTF16String& name, const UTF16String& value) {
    name_ = name, type_ = kText, text_ = value;
}
void CustomProperty::SetProperty(const UTF16String& name, const Time& value) {
    name_ = name, type_ = kDate, date_ = value;
}

// The components are stored as given, without normalizing them.
void ViewData::SetUpVector(double x, double y, double z) {
    up_[0] = x, up_[1] = y, up_[2] = z;
}
void ViewData::UpVector(double& x, double& y, double& z) const {
    x = up_[0], y = up_[1], z = up_[2];
}

FileProperties::~FileProperties() = default;
// The defaults leave the output argument untouched, so a caller must test the result before
// reading it.
IsValueSpecifiedEnum FileProperties::Title(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Author(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Organization(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Description(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::OriginalSystem(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::PartNumber(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Revision(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Preprocessor(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::CreationDate(Time&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::Authorisation(UTF16String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::MassUnit(UnitTypeEnum&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum FileProperties::TimeUnit(UnitTypeEnum&) const {
    return kNotSpecified;
}
// Goes together with CustomPropertyAt: a subclass that reports a count above 0 has to override
// both.
std::uint64_t FileProperties::CustomPropertyCount() const {
    return 0;
}
bool FileProperties::CustomPropertyAt(std::uint64_t, CustomProperty&) const {
    return false;
}
// The parameter type needs the ZEF:: qualifier because the method's own name hides the type inside
// this class.
bool FileProperties::ViewData(ZEF::ViewData&) const {
    return false;
}

} // namespace ZEF
