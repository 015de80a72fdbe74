/*
 * Holds the properties read from one model and answers the host's queries about them. Initialize
 * reads the mass unit and then the parameters, which pass a filter on category, name and value
 * type before they are stored. The originating system comes from the version text instead, on each
 * query, so it does not depend on a model.
 */
#include "document/file_properties.h"

#include "producer/query_result.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"

#include <iterator>

namespace ZEF {

namespace {

bool IsExcludedName(const UTF16String& name) {
    // A parameter without a name counts as excluded, since a custom property is stored under its
    // name.
    if (name.empty())
        return true;
    for (const char16_t* excluded : kExcludedParameterNames)
        if (name == excluded)
            return true;
    return false;
}
} // namespace

PROEFileProperties::PROEFileProperties(const UTF8String& versionText)
    : PROEVersionTextProperties(versionText) {}

PROEFileProperties::~PROEFileProperties() = default;

IsValueSpecifiedEnum PROEFileProperties::OriginalSystem(UTF16String& value) const {
    UTF8String system;
    PROEUtil::ExtractVersionText(VersionText(), system, true);
    value = UTF16String(system);
    // The result of the extraction decides the answer; value is overwritten even when that is not
    // specified.
    return value.empty() ? kNotSpecified : kSpecified;
}

IsValueSpecifiedEnum PROEFileProperties::MassUnit(UnitTypeEnum& unit) const {
    // Reported as specified even while it is still kUnitUnknown, as after a null model.
    unit = massUnit_;
    return kSpecified;
}

bool PROEFileProperties::CustomPropertyAt(std::uint64_t index, CustomProperty& property) const {
    if (index >= customProperties_.size())
        return false;
    property = customProperties_[index];
    return true;
}

bool PROEFileProperties::ViewData(ZEF::ViewData& data) const {
    data.SetUpVector(0.0, 1.0, 0.0);
    return true;
}

void PROEFileProperties::Initialize(const xrchandle<KWModel>& model) {
    if (!model)
        return;
    massUnit_ = PROEUtil::MassUnitOfModel(model);
    // ReadParameters appends, so a second call would list the parameters twice.
    ReadParameters(model);
}

void PROEFileProperties::ReadParameters(const xrchandle<KWModel>& model) {
    const xrchandle<KList> list = model->AttributeList(PROECodes::kGeneralAttributeList);
    if (!list)
        return;
    const std::int32_t count = list->GetCount();
    // A count below 1 stops before anything is reserved.
    if (count < 1)
        return;
    // A negative count would become an enormous size in this cast; the check above rules that out.
    customProperties_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> item = list->GetItem(i);
        const KGeneralAttribute* attribute = KGeneralAttribute::cast(item);
        if (!attribute)
            continue;
        // A parameter without a descriptor is kept. With one, only categories 1 and 2 pass, so
        // category 3 is skipped.
        if (const xrchandle<KAttributeDescriptor> descriptor = attribute->Descriptor()) {
            const std::int32_t category = descriptor->Category();
            if (category != 1 && category != 2)
                continue;
        }
        const UTF16String name = PROEUtil::XStringToUTF16(attribute->Name());
        if (IsExcludedName(name))
            continue;
        const xany value = attribute->Value();
        CustomProperty property;
        // A continue inside this switch moves on to the next parameter and so bypasses the
        // push_back below.
        switch (value.Type()) {
        case xany::kInt32:
            property.SetProperty(name, static_cast<int>(value.AsInt32()));
            break;
        case xany::kBool:
            property.SetProperty(name, value.AsBool() != 0);
            break;
        case xany::kDouble:
            property.SetProperty(name, value.AsDouble());
            break;
        case xany::kText: {
            const UTF16String text = PROEUtil::XStringToUTF16(XanyToXstring(value));
            // Empty text is dropped, while 0, 0.0 and false are kept as values.
            if (text.empty())
                continue;
            property.SetProperty(name, text);
            break;
        }
        default:
            continue;
        }
        customProperties_.push_back(property);
    }
}

} // namespace ZEF
