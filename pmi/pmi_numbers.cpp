/*
 * Writes PMI values as decimal or fraction text and copies toolkit points and vectors into plain
 * values. FormatAsFraction hands over to FormatDecimal whenever the value cannot be written as a
 * fraction.
 */
#include "pmi/pmi_numbers.h"

#include "zef/util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ZEF {

namespace {

constexpr std::int32_t kMaxPlaces = 8;

UTF16String NonFiniteText(double value) {
    if (std::isnan(value))
        return u"nan";
    return value < 0 ? u"-inf" : u"inf";
}

} // namespace

UTF16String FormatDecimal(double value, std::int32_t places, bool trim) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    places = std::clamp<std::int32_t>(places, 0, kMaxPlaces);
    char format[16];
    // For 3 places this builds "%.3f". The clamp keeps the number to one digit, so the buffer is
    // large enough.
    std::snprintf(format, sizeof format, "%%.%df", places);
    UTF8String text;
    {
        // The classic locale, so that the separator is the "." looked for below.
        LocaleHelper classic("");
        text = UTF8String(StringUtil::FromDouble(value, format));
    }
    // "2.500" becomes "2.5", and "3.000" becomes "3." and then "3". Without the test for a point,
    // "100" would shrink to "1".
    if (trim && text.rfind('.') != UTF8String::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        text.erase(text.find_last_not_of('.') + 1);
    }
    return UTF16String(text);
}

UTF16String FormatAsFraction(double value, std::int32_t denominator) {
    if (denominator <= 0 || !std::isfinite(value))
        return FormatDecimal(value, kMaxPlaces, true);
    if (value < 0)
        return u"-" + FormatAsFraction(-value, denominator);
    // Rounds to the nearest numerator: 2.9 with 4 gives floor(12.1) = 12, hence "3-0/4". A zero
    // rest is still written.
    const double product = std::floor(static_cast<double>(denominator) * value + 0.5);
    // Must come before the cast, since converting a double outside the 32-bit range is undefined.
    // The negated form also sends a NaN to the fallback.
    if (!(product <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return FormatDecimal(value, kMaxPlaces, true);
    const auto numerator = static_cast<std::int32_t>(product);
    const std::int32_t whole = numerator / denominator;
    const std::int32_t rest = numerator % denominator;
    UTF16String text;
    if (whole != 0)
        text = StringUtil::FromInt(whole, "%d") + u"-";
    return text + StringUtil::FromInt(rest, "%d") + u"/" + StringUtil::FromInt(denominator, "%d");
}

Vector MakeVector(xrchandle<KVector3D> vector) {
    AssertOption::IsAssertEnabled();
    if (!vector)
        return Vector();
    const Vector made(vector->X(), vector->Y(), vector->Z());
    vector.release();
    return made;
}

PMI3DAExtensionData::Point3d MakePoint3d(xrchandle<KPoint3D> point) {
    AssertOption::IsAssertEnabled();
    if (!point)
        return PMI3DAExtensionData::Point3d();
    const PMI3DAExtensionData::Point3d made(point->X(), point->Y(), point->Z());
    point.release();
    return made;
}

} // namespace ZEF
