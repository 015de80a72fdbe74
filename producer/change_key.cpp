/*
 * Writes an object's state into a string as labelled sections in a fixed order. Values come from
 * the object's getters and pass through ChangeKeyUtil::Append, while id sets whose order must not
 * matter are sorted first and go to ConcatenateIds. Larger functions are built from smaller ones:
 * AppendWorkFeaturePosition starts with AppendGeometry, which starts with label, units and
 * transform. Text is added at the end of key, so the order of the calls is part of the result, and
 * moving one changes the key of an unchanged object. The version is handed down so that the older
 * key forms can still be produced.
 */
#include "producer/change_key.h"

#include "producer/pass_context.h"
#include "producer/query_result.h"
#include "zef/changekey.h"
#include "zef/util.h"

namespace ZEF {
namespace PROEChangeKey {

namespace {
// Sorted and made unique, as the host compares sets, not sequences.
void AppendSortedSet(UTF8String& key, const IdSet& ids) {
    std::set<UTF8String> sorted;
    ChangeKeyUtil::FillSet(ids, sorted);
    ConcatenateIds(key, sorted);
}

// The value is used only when its getter answered kSpecified. Otherwise the placeholder takes its
// position, so the caller's initial value never enters the key as if the object had supplied it.
template <typename T>
void AppendOptional(UTF8String& key, IsValueSpecifiedEnum specified, const T& value) {
    if (specified == kSpecified)
        ChangeKeyUtil::Append(key, value);
    else
        ChangeKeyUtil::Append(key, ChangeKeyUtil::s_placeholder);
}

// The pointer to member lets the three unit sections share one form: label, then value or
// placeholder. The getter is called before AppendOptional in a statement of its own, because unit
// must be filled before it is read.
void AppendUnitSection(UTF8String& key, const char* label, const IUnit& object,
                       IsValueSpecifiedEnum (IUnit::*getter)(UnitTypeEnum&) const) {
    ChangeKeyUtil::dump_description(key, label);
    UnitTypeEnum unit = kUnitUnknown;
    const IsValueSpecifiedEnum specified = (object.*getter)(unit);
    AppendOptional(key, specified, unit);
}

void AppendTextSection(UTF8String& key, const char* label, const FileProperties& properties,
                       IsValueSpecifiedEnum (FileProperties::*getter)(UTF16String&) const) {
    ChangeKeyUtil::dump_description(key, label);
    UTF16String text;
    const IsValueSpecifiedEnum specified = (properties.*getter)(text);
    AppendOptional(key, specified, text);
}

void AppendCustomProperties(UTF8String& key, const FileProperties& properties) {
    ChangeKeyUtil::dump_description(key, "CustomProperties");
    CustomProperty property;
    const std::uint64_t count = properties.CustomPropertyCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        // A property that cannot be had adds nothing, rather than repeating
        // the one before it.
        if (!properties.CustomPropertyAt(i, property))
            continue;
        // The type decides which value is read and so which form of Append writes it. A type
        // outside the five cases adds nothing.
        switch (property.Type()) {
        case CustomProperty::kText:
            ChangeKeyUtil::Append(key, property.TextValue());
            break;
        case CustomProperty::kInteger:
            ChangeKeyUtil::Append(key, static_cast<std::int32_t>(property.IntegerValue()));
            break;
        case CustomProperty::kReal:
            ChangeKeyUtil::Append(key, property.RealValue());
            break;
        case CustomProperty::kBool:
            ChangeKeyUtil::Append(key, property.BoolValue());
            break;
        case CustomProperty::kDate:
            ChangeKeyUtil::Append(key, property.DateValue());
            break;
        default:
            break;
        }
    }
}
} // namespace

void AppendLabel(const IObject* object, UTF8String& key, SnapshotVersionEnum version) {
    if (!object)
        return;
    ChangeKeyUtil::dump_description(key, "Label");
    UTF16String label = StringUtil::ExtractFileName(object->Name());
    // Lower-casing makes names that differ only in case give the same label. Version 1 keeps the
    // case, so there a rename from "A" to "a" changes the key.
    if (version != kSnapshotVersion1)
        label = label.ToLower();
    ChangeKeyUtil::Append(key, label);
}

// The version is unnamed because the text is the same for all versions; the parameter keeps the
// signature in line with the other sections.
void AppendUnits(const IUnit* object, UTF8String& key, SnapshotVersionEnum) {
    if (!object)
        return;
    AppendUnitSection(key, "LengthUnit", *object, &IUnit::LengthUnit);
    AppendUnitSection(key, "DisplayAngleUnit", *object, &IUnit::DisplayAngleUnit);
    AppendUnitSection(key, "DisplayLengthUnit", *object, &IUnit::DisplayLengthUnit);
}

void AppendTransform(const ITransformable* object, UTF8String& key, SnapshotVersionEnum) {
    if (!object)
        return;
    const Matrix3d* matrix = object->Transform();
    // The return comes before the label, so an object without a matrix leaves no trace of this
    // section, while one with an identity matrix does get it.
    if (!matrix)
        return;
    ChangeKeyUtil::dump_description(key, "Transform");
    ChangeKeyUtil::Append(key, *matrix);
}

void AppendAttributeSets(const IAttributeSets* object, UTF8String& key,
                         SnapshotVersionEnum version) {
    if (!object)
        return;
    // The sets put the ids in order and drop repeats, so the order in which the object lists its
    // styles or layers has no effect on the key.
    std::set<UTF8String> styles, textures, groups, lods;
    ChangeKeyUtil::FillSet(object->StyleSet(), styles);
    ChangeKeyUtil::FillSet(object->TextureSet(), textures);
    ChangeKeyUtil::FillSet(object->GroupSet(), groups);
    ChangeKeyUtil::FillSet(object->LODSet(), lods);
    ChangeKeyUtil::dump_description(key, "StyleSet");
    ConcatenateIds(key, styles);
    ChangeKeyUtil::dump_description(key, "TextureSet");
    ConcatenateIds(key, textures);
    ChangeKeyUtil::dump_description(key, "GroupSet");
    ConcatenateIds(key, groups);
    ChangeKeyUtil::dump_description(key, "LODSet");
    ConcatenateIds(key, lods);
    // Version 1 stops before the label as well as the ids: even an empty "LayerSet" section would
    // alter the keys of that version.
    if (version == kSnapshotVersion1)
        return;
    ChangeKeyUtil::dump_description(key, "LayerSet");
    AppendSortedSet(key, object->LayerSet());
}

void AppendFileProperties(const FileProperties* properties, UTF8String& key,
                          SnapshotVersionEnum version) {
    if (!properties)
        return;
    const FileProperties& p = *properties;
    AppendTextSection(key, "Title", p, &FileProperties::Title);
    AppendTextSection(key, "Author", p, &FileProperties::Author);
    AppendTextSection(key, "Organization", p, &FileProperties::Organization);
    // The description has no label of its own: it follows the organisation.
    UTF16String description;
    const IsValueSpecifiedEnum described = p.Description(description);
    AppendOptional(key, described, description);

    ChangeKeyUtil::dump_description(key, "OriginalSystem");
    UTF8String system;
    // Only properties of this class carry a version text. For others system stays empty and the
    // placeholder is written below, just as when the extraction finds nothing.
    if (const auto* own = dynamic_cast<const PROEVersionTextProperties*>(properties)) {
        const bool byParenthesis = version != kSnapshotVersion1 && version != kSnapshotVersion2;
        PROEUtil::ExtractVersionText(own->VersionText(), system, byParenthesis);
    }
    if (system.empty())
        ChangeKeyUtil::Append(key, ChangeKeyUtil::s_placeholder);
    else
        ChangeKeyUtil::Append(key, UTF16String(system));

    AppendTextSection(key, "PartNumber", p, &FileProperties::PartNumber);
    AppendTextSection(key, "Revision", p, &FileProperties::Revision);
    AppendTextSection(key, "Preprocessor", p, &FileProperties::Preprocessor);
    ChangeKeyUtil::dump_description(key, "CreationDate");
    Time created;
    const IsValueSpecifiedEnum dated = p.CreationDate(created);
    AppendOptional(key, dated, created);
    ChangeKeyUtil::dump_description(key, "MassUnit");
    UnitTypeEnum unit = kUnitUnknown;
    IsValueSpecifiedEnum specified = p.MassUnit(unit);
    AppendOptional(key, specified, unit);
    ChangeKeyUtil::dump_description(key, "TimeUnit");
    // Reset before the variable is used again, so that a getter that leaves its argument untouched
    // cannot pass the mass unit on as the time unit.
    unit = kUnitUnknown;
    specified = p.TimeUnit(unit);
    AppendOptional(key, specified, unit);
    AppendCustomProperties(key, p);
}

// The helpers test for null themselves, but the labels and ComponentStyles() below do not, hence
// the test at the top.
void AppendComponent(const IComponent* object, UTF8String& key, SnapshotVersionEnum version) {
    if (!object)
        return;
    AppendLabel(object, key, version);
    AppendUnits(object, key, version);
    AppendAttributeSets(object, key, version);
    ChangeKeyUtil::dump_description(key, "ComponentStyles");
    AppendSortedSet(key, object->ComponentStyles());
    ChangeKeyUtil::dump_description(key, "ComponentFileProperties");
    if (const FileProperties* properties = object->FileProperties())
        AppendFileProperties(properties, key, version);
}

void AppendGeometry(const IGeometry* object, UTF8String& key, SnapshotVersionEnum version) {
    if (!object)
        return;
    AppendLabel(object, key, version);
    AppendUnits(object, key, version);
    AppendTransform(object, key, version);
    ChangeKeyUtil::dump_description(key, "AngularTolerance");
    ChangeKeyUtil::Append(key, object->AngularTolerance());
    ChangeKeyUtil::dump_description(key, "LinearTolerance");
    ChangeKeyUtil::Append(key, object->LinearTolerance());
    ChangeKeyUtil::dump_description(key, "ParamTolerance");
    ChangeKeyUtil::Append(key, object->ParamTolerance());
    ChangeKeyUtil::dump_description(key, "IsVisible");
    ChangeKeyUtil::Append(key, object->IsVisible());
    ChangeKeyUtil::dump_description(key, "IsNetVisible");
    ChangeKeyUtil::Append(key, object->IsNetVisible());
    ChangeKeyUtil::dump_description(key, "Styles");
    // Handed over as the object lists them, without the sorting that AppendSortedSet gives the
    // component styles.
    ChangeKeyUtil::Append(key, object->Styles());
}

void AppendWorkFeaturePosition(const IWorkFeature* object, UTF8String& key,
                               SnapshotVersionEnum version) {
    if (!object)
        return;
    AppendGeometry(object, key, version);
    // Set to zero so that the key gets defined numbers even if Position leaves one of them
    // unwritten.
    double x = 0.0, y = 0.0, z = 0.0;
    object->Position(x, y, z);
    ChangeKeyUtil::dump_description(key, "WorkFeaturePosition");
    ChangeKeyUtil::Append(key, x, y, z);
}

void AppendSubEntityStyles(const ISubEntityStyles* object, UTF8String& key, SnapshotVersionEnum) {
    if (!object)
        return;
    const SubEntityToStylesMap* map = object->StylesMap();
    if (!map)
        return;
    ChangeKeyUtil::dump_description(key, "SubEntityStyles");
    // Each id is written directly before its own styles, so moving a style from one sub-entity to
    // another changes the key. The entries keep the map's index order; nothing is sorted here.
    for (std::int64_t i = 0; i < map->SubEntityCount(); ++i) {
        const UTF8String id = map->SubEntityId(i);
        ChangeKeyUtil::Append(key, id);
        ChangeKeyUtil::Append(key, map->Styles(id));
    }
}

void AppendExtensionData(const IObject* object, UTF8String& key, SnapshotVersionEnum version) {
    // Without a running producer (its accessor cleared by another producer's
    // destruction) nothing was requested.
    static const IdSet kNone;
    const PROEPassContext* pass = PROEPassContext::Running();
    // The request is looked up at the time of the call, so the same object can give different text
    // in another pass. The overload below takes the ids from its caller instead.
    AppendExtensionData(object, pass ? pass->RequestedTypeIds() : kNone, key, version);
}

void AppendExtensionData(const IObject* object, const IdSet& requested, UTF8String& key,
                         SnapshotVersionEnum version) {
    // The label is written even when no ids were requested.
    ChangeKeyUtil::dump_description(key, "ExtensionData");
    ChangeKeyUtil::AppendExtensionDataToChangekey(object, requested, key, version);
}

void AppendChildIds(UTF8String& key, const IAssembly* assembly) {
    if (!assembly)
        return;
    // Collecting into a set makes the text independent of child order and of repeated children:
    // ids "b", "a", "b" add "ab". A second instance of the same child therefore leaves the key as
    // it was.
    std::set<UTF8String> ids;
    for (std::uint64_t i = 0; i < assembly->ChildCount(); ++i)
        ids.insert(assembly->ChildId(i).Id());
    ConcatenateIds(key, ids);
}

void AppendFileChildIds(UTF8String& key, const IFile* file) {
    if (!file)
        return;
    std::set<UTF8String> ids;
    for (std::uint64_t i = 0; i < file->ChildCount(); ++i)
        ids.insert(file->ChildId(i).Id());
    ConcatenateIds(key, ids);
}

// The order is that of the set, so equal sets always add equal text. An empty set adds nothing and
// leaves the caller's label standing alone.
void ConcatenateIds(UTF8String& key, const std::set<UTF8String>& ids) {
    for (const auto& id : ids)
        key += id;
}

} // namespace PROEChangeKey
} // namespace ZEF
