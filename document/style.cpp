/*
 * Turns toolkit colour attributes into render style objects and derives the ids under which those
 * objects are shared. RegisterStyle composes an id from the attribute's values, asks the pass's
 * collector whether it already holds that id, and creates and hands over a PROEStyle when it does
 * not. The constructor copies the values into members, so the getters and ChangeKey work without
 * going back to the toolkit. Two finders pick the attribute to register, one from an item and one
 * from a model. Changing how an id is composed changes which appearances share a style.
 */
#include "document/style.h"

#include "producer/change_key.h"
#include "producer/hand_over.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/util.h"

#include <memory>

namespace ZEF {

namespace {

// An empty handle yields a default Color, so the constructor can pass on whatever the attribute
// returns without testing it first.
Color ColorOf(const xrchandle<KColorRGB>& rgb) {
    if (!rgb)
        return Color();
    return Color(rgb->Red(), rgb->Green(), rgb->Blue());
}

// A negative stored value counts as not specified and leaves `out` untouched, so callers must look
// at the result before they read the number. Zero is a specified value.
IsValueSpecifiedEnum NonNegative(double stored, double& out) {
    if (stored < 0.0)
        return kNotSpecified;
    out = stored;
    return kSpecified;
}

// Writes the placeholder for an unspecified value, so that each value keeps its position in the
// key. `value` must stay a reference: ChangeKey fills the same variable in the neighbouring
// argument, and a copy could be taken before that call has run.
template <typename T>
void AppendValue(UTF8String& key, IsValueSpecifiedEnum specified, const T& value) {
    if (specified == kSpecified)
        ChangeKeyUtil::Append(key, value);
    else
        ChangeKeyUtil::Append(key, ChangeKeyUtil::s_placeholder);
}
} // namespace

PROEStyle::PROEStyle(const UTF8String& id, const xrchandle<KColorAttribute>& attribute) : id_(id) {
    // Without an attribute the member defaults stand: factors and shininess 0, opacity 1, which
    // the getters report as specified.
    if (attribute) {
        diffuse_ = ColorOf(attribute->ColorAttrColor());
        specular_ = ColorOf(attribute->ColorAttrHighlight());
        diffuseFactor_ = attribute->ColorAttrDiffuse();
        ambientFactor_ = attribute->ColorAttrAmbient();
        specularFactor_ = attribute->ColorAttrSpecular();
        shininess_ = attribute->ColorAttrShininess();
        // The toolkit stores transparency while the style reports opacity: 0.25 becomes 0.75. A
        // transparency above 1, say 1.2, gives about -0.2, which Opacity then reports as not
        // specified.
        opacity_ = 1.0 - attribute->ColorAttrTransparency();
    }
}

PROEStyle::~PROEStyle() = default;

// Answers kSpecified even when the attribute had no colour; the caller then receives the default
// colour's fractions.
IsValueSpecifiedEnum PROEStyle::DiffuseColor(Color& color) const {
    color.SetFractionRed(diffuse_.FractionRed());
    color.SetFractionGreen(diffuse_.FractionGreen());
    color.SetFractionBlue(diffuse_.FractionBlue());
    return kSpecified;
}

IsValueSpecifiedEnum PROEStyle::SpecularColor(Color& color) const {
    color.SetFractionRed(specular_.FractionRed());
    color.SetFractionGreen(specular_.FractionGreen());
    color.SetFractionBlue(specular_.FractionBlue());
    return kSpecified;
}

IsValueSpecifiedEnum PROEStyle::DiffuseFactor(double& factor) const {
    return NonNegative(diffuseFactor_, factor);
}
IsValueSpecifiedEnum PROEStyle::AmbientFactor(double& factor) const {
    return NonNegative(ambientFactor_, factor);
}
IsValueSpecifiedEnum PROEStyle::SpecularFactor(double& factor) const {
    return NonNegative(specularFactor_, factor);
}
IsValueSpecifiedEnum PROEStyle::Shininess(double& shininess) const {
    return NonNegative(shininess_, shininess);
}
IsValueSpecifiedEnum PROEStyle::Opacity(double& opacity) const {
    return NonNegative(opacity_, opacity);
}

// Appends the style's values in a fixed order and finally replaces the collected text by its hash.
// Getters that PROEStyle does not override answer from IRenderStyle. Reordering, adding or
// dropping a line changes the key of unchanged styles.
IsValueSpecifiedEnum PROEStyle::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    PROEChangeKey::AppendLabel(this, key, version);
    ChangeKeyUtil::dump_description(key, "Style");
    // These four variables are reused from line to line. A value left over from an earlier getter
    // does not reach the key, because AppendValue ignores the variable when the getter reports it
    // as unspecified.
    Color color;
    UTF16String text;
    double number = 0.0;
    unsigned long code = 0;
    // Opacity comes before transparency; the cutout texture is not part of
    // the key.
    AppendValue(key, DiffuseColor(color), color);
    AppendValue(key, DiffuseTexture(text), text);
    AppendValue(key, DiffuseFactor(number), number);
    AppendValue(key, AmbientColor(color), color);
    AppendValue(key, AmbientTexture(text), text);
    AppendValue(key, AmbientFactor(number), number);
    AppendValue(key, EmissionColor(color), color);
    AppendValue(key, EmissionTexture(text), text);
    AppendValue(key, EmissionFactor(number), number);
    AppendValue(key, SpecularColor(color), color);
    AppendValue(key, SpecularTexture(text), text);
    AppendValue(key, SpecularFactor(number), number);
    AppendValue(key, Shininess(number), number);
    AppendValue(key, ShaderType(code), code);
    AppendValue(key, Reflection(number), number);
    AppendValue(key, Eccentricity(number), number);
    AppendValue(key, Rolloff(number), number);
    AppendValue(key, Opacity(number), number);
    AppendValue(key, Transparency(color), color);
    AppendValue(key, BumpMap(text), text);
    AppendValue(key, PointStyleMarker(code), code);
    AppendValue(key, PointStyleMarkerSize(number), number);
    AppendValue(key, CurveStyleFont(code), code);
    AppendValue(key, CurveStyleWidth(number), number);
    AppendValue(key, CurveStyleFillArea(code), code);
    PROEChangeKey::AppendExtensionData(this, key, version);
    // Hashing has to come last, since anything appended afterwards would stand outside the hash.
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

namespace PROEUtil {

void MakeStyleId(const xrchandle<KColorAttribute>& attribute, UTF8String& id) {
    // The texts must not depend on the locale the host runs in.
    const LocaleHelper classic("");
    if (!attribute)
        return;
    IdSet texts;
    const auto add = [&texts](double value) {
        // Repeated values must keep their own places: a grey of 0.5, 0.5, 0.5 contributes
        // "0.500000" three times. Values that agree after rounding to six decimals give the same
        // text, so 0.1234561 and 0.1234564 lead to one style.
        texts.AddWithoutUniquenessCheck(UTF8String(StringUtil::FromDouble(value, "%.6f")));
    };
    if (const xrchandle<KColorRGB> color = attribute->ColorAttrColor()) {
        add(color->Red());
        add(color->Green());
        add(color->Blue());
    }
    if (const xrchandle<KColorRGB> highlight = attribute->ColorAttrHighlight()) {
        add(highlight->Red());
        add(highlight->Green());
        add(highlight->Blue());
    }
    // These seven texts are added for any attribute, so an id is composed of 7 texts without
    // colours and of 13 with both. Their order is part of the id.
    add(attribute->ColorAttrAmbient());
    add(attribute->ColorAttrDiffuse());
    add(attribute->ColorAttrSpecular());
    add(attribute->ColorAttrShininess());
    add(attribute->ColorAttrTransparency());
    // The extra scalar and integer are not kept in PROEStyle, yet they take part in the id:
    // attributes that differ in nothing else still get separate styles.
    add(attribute->ColorAttrExtraScalar());
    add(static_cast<double>(attribute->ColorAttrExtraInteger()));
    id = ObjectIdUtil::ComposeSingleSegmentId(texts);
}

xrchandle<KColorAttribute> FindColorAttribute(const xrchandle<KItem>& item) {
    if (!item)
        return {};
    const xrchandle<KList> list = item->AttributeList(PROECodes::kColorAttributeList);
    if (!list)
        return {};
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> entry = list->GetItem(i);
        // The type alone decides here; the attribute's target is not looked at, unlike in
        // FindColorAttributeOfModel.
        if (KColorAttribute* color = KColorAttribute::cast(entry))
            return xrchandle<KColorAttribute>::attach(color);
    }
    return {};
}

xrchandle<KColorAttribute> FindColorAttributeOfModel(const xrchandle<KWModel>& model) {
    if (!model)
        return {};
    const xrchandle<KList> list = model->AttributeList(PROECodes::kColorAttributeList);
    if (!list)
        return {};
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> entry = list->GetItem(i);
        const KAttribute* attribute = KAttribute::cast(entry);
        // Entries that are no attribute or have no target are passed over, and the search goes on
        // behind them.
        if (!attribute)
            continue;
        const xrchandle<KAttributeTarget> target = attribute->AttributeTarget();
        if (!target)
            continue;
        const std::int32_t kind = target->TargetKind();
        if ((kind == PROECodes::kModelTargetKindA || kind == PROECodes::kModelTargetKindB) &&
            target->TargetItemId() == PROECodes::kModelTargetItemId)
            return xrchandle_cast<KColorAttribute>(entry);
    }
    return {};
}

UTF8String RegisterStyle(const xrchandle<KColorAttribute>& attribute, IdSet* ownStyles) {
    PROEPassContext* pass = PROEPassContext::Running();
    // Without a running pass `ownStyles` stays unchanged too.
    return pass ? RegisterStyle(*pass, attribute, ownStyles) : UTF8String();
}

UTF8String RegisterStyle(PROEPassContext& pass, const xrchandle<KColorAttribute>& attribute,
                         IdSet* ownStyles) {
    if (!attribute)
        return UTF8String();
    UTF8String id;
    MakeStyleId(attribute, id);
    // Done before the collector is asked, because an object needs the id in its own set even when
    // another object registered the style earlier.
    if (ownStyles)
        ownStyles->AddWithUniquenessCheck(id);
    ObjectCollector& collector = pass.Collector();
    // The first attribute with a given id supplies the style's values; later ones with the same id
    // create no object and add nothing to the pass's style ids.
    if (!collector.HasObject(id)) {
        HandOver(pass, std::make_unique<PROEStyle>(id, attribute));
        AddIdIfNotEmpty(pass.StyleIds(), id);
    }
    return id;
}

} // namespace PROEUtil
} // namespace ZEF
