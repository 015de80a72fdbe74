// What a file says about itself: properties and custom properties.
#pragma once

#include "zef/enums.h"
#include "zef/strings.h"
#include "zef/values.h"

#include <cstdint>

namespace ZEF {

// A named value of one of five kinds.
class ZEF_API CustomProperty {
public:
    enum CustomPropertyTypeEnum : std::int32_t {
        kText = 0,
        kInteger = 1,
        kReal = 2,
        kBool = 3,
        kDate = 4
    };

    CustomProperty() = default;
    // A 64-bit integer converts equally well to int, bool and double, so such a call is ambiguous
    // until the caller casts it.
    void SetProperty(const UTF16String& name, int value);
    void SetProperty(const UTF16String& name, bool value);
    void SetProperty(const UTF16String& name, double value);
    // Text has to arrive as a UTF16String: a raw character pointer would pick the bool overload,
    // because the built-in conversion to bool beats a class conversion.
    void SetProperty(const UTF16String& name, const UTF16String& value);
    void SetProperty(const UTF16String& name, const Time& value);

    const UTF16String& Name() const { return name_; }
    // Tells which getter below holds the value. Each kind has its own member and no getter
    // converts: on a default-constructed property Type answers kText and IntegerValue answers 0.
    CustomPropertyTypeEnum Type() const { return type_; }
    int IntegerValue() const { return int_; }
    bool BoolValue() const { return bool_; }
    double RealValue() const { return real_; }
    const UTF16String& TextValue() const { return text_; }
    const Time& DateValue() const { return date_; }

private:
    UTF16String name_;
    CustomPropertyTypeEnum type_ = kText;
    int int_ = 0;
    bool bool_ = false;
    double real_ = 0.0;
    UTF16String text_;
    Time date_;
};

class ZEF_API ViewData {
public:
    void SetUpVector(double x, double y, double z);
    void UpVector(double& x, double& y, double& z) const;

private:
    // Z points up until another vector is set.
    double up_[3] = {0.0, 0.0, 1.0};
};

// The host's file properties; every query answers "not specified" unless a
// producer overrides it.
class ZEF_API FileProperties {
public:
    virtual ~FileProperties();
    // Here and below, read the out-parameter only when the answer equals kSpecified. Testing for
    // nonzero is not the same: an answer of 2 is true as a condition yet means not specified.
    virtual IsValueSpecifiedEnum Title(UTF16String& value) const;
    virtual IsValueSpecifiedEnum Author(UTF16String& value) const;
    virtual IsValueSpecifiedEnum Organization(UTF16String& value) const;
    virtual IsValueSpecifiedEnum Description(UTF16String& value) const;
    virtual IsValueSpecifiedEnum OriginalSystem(UTF16String& value) const;
    virtual IsValueSpecifiedEnum PartNumber(UTF16String& value) const;
    virtual IsValueSpecifiedEnum Revision(UTF16String& value) const;
    virtual IsValueSpecifiedEnum Preprocessor(UTF16String& value) const;
    virtual IsValueSpecifiedEnum CreationDate(Time& value) const;
    virtual IsValueSpecifiedEnum Authorisation(UTF16String& value) const;
    virtual IsValueSpecifiedEnum MassUnit(UnitTypeEnum& unit) const;
    virtual IsValueSpecifiedEnum TimeUnit(UnitTypeEnum& unit) const;
    virtual std::uint64_t CustomPropertyCount() const;
    virtual bool CustomPropertyAt(std::uint64_t index, CustomProperty& property) const;
    // The method hides the class of the same name inside this scope, hence ZEF::ViewData for the
    // parameter.
    virtual bool ViewData(ZEF::ViewData& data) const;
};

} // namespace ZEF
