#include "host_driver.h"

#include "zef/brep.h"
#include "zef/component.h"
#include "zef/exceptions.h"
#include "zef/fileinfo.h"
#include "zef/object.h"
#include "zef/physical_material_extension_data.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/style.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <memory>
#include <set>

namespace zefhost {

namespace {

std::string U8(const ZEF::UTF16String& s) {
    return ZEF::UTF8String(s);
}

std::string IsoTime(const ZEF::Time& t) {
    char buffer[64];
    t.ToISO8601(buffer);
    return buffer;
}

// Every unit fact is present; null when the object does not specify it.
void DescribeUnits(const ZEF::IUnit& unit, nlohmann::json& facts) {
    const std::pair<const char*,
                    ZEF::IsValueSpecifiedEnum (ZEF::IUnit::*)(ZEF::UnitTypeEnum&) const>
        units[] = {{"lengthUnit", &ZEF::IUnit::LengthUnit},
                   {"displayLengthUnit", &ZEF::IUnit::DisplayLengthUnit},
                   {"displayAngleUnit", &ZEF::IUnit::DisplayAngleUnit}};
    for (const auto& [name, getter] : units) {
        ZEF::UnitTypeEnum u = ZEF::kUnitUnknown;
        facts[name] = (unit.*getter)(u) == ZEF::kSpecified ? nlohmann::json(static_cast<int>(u))
                                                           : nlohmann::json();
    }
}

nlohmann::json DescribeFileProperties(const ZEF::FileProperties* properties) {
    if (!properties)
        return nullptr;
    nlohmann::json j = nlohmann::json::object();
    ZEF::UTF16String text;
    if (properties->OriginalSystem(text) == ZEF::kSpecified)
        j["originalSystem"] = U8(text);
    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    if (properties->MassUnit(unit) == ZEF::kSpecified)
        j["massUnit"] = static_cast<int>(unit);
    nlohmann::json custom = nlohmann::json::object();
    for (std::uint64_t i = 0; i < properties->CustomPropertyCount(); ++i) {
        ZEF::CustomProperty p;
        if (!properties->CustomPropertyAt(i, p))
            continue;
        nlohmann::json& value = custom[U8(p.Name())];
        switch (p.Type()) {
        case ZEF::CustomProperty::kText:
            value = U8(p.TextValue());
            break;
        case ZEF::CustomProperty::kInteger:
            value = p.IntegerValue();
            break;
        case ZEF::CustomProperty::kReal:
            value = p.RealValue();
            break;
        case ZEF::CustomProperty::kBool:
            value = p.BoolValue();
            break;
        case ZEF::CustomProperty::kDate:
            value = IsoTime(p.DateValue());
            break;
        }
    }
    j["customProperties"] = custom;
    return j;
}

void DescribeStyle(const ZEF::IRenderStyle& style, ObjectRecord& record) {
    record.kind = "RenderStyle";
    nlohmann::json& facts = record.facts;
    ZEF::Color color;
    if (style.DiffuseColor(color) == ZEF::kSpecified)
        facts["diffuseColor"] = {color.FractionRed(), color.FractionGreen(), color.FractionBlue()};
    if (style.SpecularColor(color) == ZEF::kSpecified)
        facts["specularColor"] = {color.FractionRed(), color.FractionGreen(), color.FractionBlue()};
    const std::pair<const char*, ZEF::IsValueSpecifiedEnum (ZEF::IRenderStyle::*)(double&) const>
        numbers[] = {{"diffuseFactor", &ZEF::IRenderStyle::DiffuseFactor},
                     {"ambientFactor", &ZEF::IRenderStyle::AmbientFactor},
                     {"specularFactor", &ZEF::IRenderStyle::SpecularFactor},
                     {"shininess", &ZEF::IRenderStyle::Shininess},
                     {"opacity", &ZEF::IRenderStyle::Opacity}};
    for (const auto& [name, getter] : numbers) {
        double value = 0.0;
        if ((style.*getter)(value) == ZEF::kSpecified)
            facts[name] = value;
    }
}

void AddReferences(const ZEF::IdSet& ids, ObjectRecord& record) {
    for (const auto& id : ids)
        record.references.push_back(id);
}

void DescribeFile(const ZEF::IFile& file, ObjectRecord& record) {
    record.kind = "File";
    nlohmann::json& facts = record.facts;
    facts["root"] = file.IsRootFile();
    ZEF::UTF16String path;
    if (file.FilePath(path) == ZEF::kSpecified)
        facts["path"] = U8(path);
    ZEF::Time time;
    if (file.ModificationTime(time) == ZEF::kSpecified)
        facts["modified"] = IsoTime(time);
    DescribeUnits(file, facts);
    facts["fileProperties"] = DescribeFileProperties(file.FileProperties());
    nlohmann::json refs = nlohmann::json::array();
    for (std::uint64_t i = 0; i < file.ReferencedFileCount(); ++i) {
        ZEF::UTF8String name;
        ZEF::UTF16String full;
        if (file.ReferencedFile(i, name, full))
            refs.push_back({{"name", name}, {"path", U8(full)}});
    }
    if (!refs.empty())
        facts["referencedFiles"] = refs;
    for (std::uint64_t i = 0; i < file.ChildCount(); ++i)
        record.children.push_back(file.ChildId(i).Id());
    const ZEF::IdSet styles = file.StyleSet();
    facts["styleSet"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    AddReferences(file.LayerSet(), record);
}

void DescribePart(const ZEF::IPart& part, ObjectRecord& record) {
    record.kind = "Part";
    nlohmann::json& facts = record.facts;
    DescribeUnits(part, facts);
    ZEF::UTF8String version;
    if (part.VersionPersistentId(version) == ZEF::kSpecified)
        facts["versionPersistentId"] = version;
    facts["fileProperties"] = DescribeFileProperties(part.FileProperties());
    const ZEF::IdSet styles = part.ComponentStyles();
    facts["componentStyles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    const ZEF::IdSet layers = part.LayerSet();
    facts["layerSet"] = std::vector<std::string>(layers.begin(), layers.end());
    AddReferences(layers, record);
    for (std::uint64_t i = 0; i < part.ChildCount(); ++i)
        record.children.push_back(part.ChildId(i).Id());
}

void DescribeBrep(const ZEF::IBrep& brep, ObjectRecord& record) {
    record.kind = "Brep";
    nlohmann::json& facts = record.facts;
    DescribeUnits(brep, facts);
    ZEF::UTF8String version;
    if (brep.VersionPersistentId(version) == ZEF::kSpecified)
        facts["versionPersistentId"] = version;
    facts["visible"] = brep.IsVisible();
    facts["angularTolerance"] = brep.AngularTolerance();
    facts["linearTolerance"] = brep.LinearTolerance();
    facts["paramTolerance"] = brep.ParamTolerance();
    facts["sourceGeometryType"] = brep.SourceGeometryType();
    if (const ZEF::Matrix3d* transform = brep.Transform())
        facts["scale"] = transform->Element(0, 0);
    const ZEF::IdSet styles = brep.Styles();
    facts["styles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    if (const ZEF::IBodyData* data = brep.BodyData()) {
        ZEF::UTF8String id;
        ZEF::UTF16String tag;
        if (data->DataId(id, tag) == ZEF::kDataSuccess)
            facts["dataId"] = {{"id", id}, {"sourceTag", U8(tag)}};
        int lumps = 0;
        if (data->LumpCount(lumps) == ZEF::kDataSuccess)
            facts["lumps"] = lumps;
    }
}

// Fills the record from the interfaces the object implements.
void Describe(const ZEF::IObject& object, ObjectRecord& record) {
    record.id = object.Id();
    record.name = U8(object.Name());
    if (const auto* file = dynamic_cast<const ZEF::IFile*>(&object)) {
        DescribeFile(*file, record);
        return;
    }
    if (const auto* style = dynamic_cast<const ZEF::IRenderStyle*>(&object)) {
        DescribeStyle(*style, record);
        return;
    }
    if (const auto* part = dynamic_cast<const ZEF::IPart*>(&object)) {
        DescribePart(*part, record);
        return;
    }
    if (const auto* brep = dynamic_cast<const ZEF::IBrep*>(&object)) {
        DescribeBrep(*brep, record);
        return;
    }
    record.kind = "Object";
}

class Walker {
public:
    Walker(ZEF::PROEProducer& producer, const DriverOptions& options, RunResult& result)
        : producer_(producer), options_(options), result_(result) {}

    void Visit(const std::string& id) {
        if (!seen_.insert(id).second)
            return;
        ZEF::IObject* object = producer_.Load(id);
        if (!object) {
            result_.missing.push_back(id);
            return;
        }
        ObjectRecord record;
        Describe(*object, record);
        if (options_.changeKeys) {
            ZEF::UTF8String key;
            if (object->ChangeKey(options_.snapshot, key) == ZEF::kSpecified)
                record.changeKey = key;
        }
        const std::vector<std::string> next = Concat(record.children, record.references);
        if (options_.dispose) {
            producer_.Dispose(id);
            record.goneAfterDispose = producer_.Load(id) == nullptr;
        }
        result_.objects.push_back(std::move(record));
        for (const auto& n : next)
            Visit(n);
    }

private:
    static std::vector<std::string> Concat(const std::vector<std::string>& a,
                                           const std::vector<std::string>& b) {
        std::vector<std::string> r(a);
        r.insert(r.end(), b.begin(), b.end());
        return r;
    }

    ZEF::PROEProducer& producer_;
    const DriverOptions& options_;
    RunResult& result_;
    std::set<std::string> seen_;
};

ErrorRecord FromFileException(const ZEF::FileException& e) {
    ErrorRecord r;
    r.exception = "FileException";
    r.code = e.ErrorCode();
    r.file = U8(e.FileName());
    r.message = e.Message();
    return r;
}

ErrorRecord FromGeneralException(const ZEF::GeneralException& e) {
    ErrorRecord r;
    r.exception = "GeneralException";
    r.message = e.Message();
    return r;
}

struct ProducerSetup {
    explicit ProducerSetup(const DriverOptions& options) {
        producerOptions.SetWantLayer(options.wantLayer);
        producerOptions.SetProduceFileForComponent(options.produceFileForComponent);
        producerOptions.SetProduceRefFileInfo(options.produceRefFileInfo);
        for (const auto& name : options.customAttributes)
            attributes.Add(name);
        if (!options.filter.empty()) {
            filter = std::make_unique<ZEF::FilterOptions>();
            for (const auto& [query, answer] : options.filter)
                filter->Set(query, answer);
        }
        for (const auto& id : options.extensionDataTypeIds)
            typeIds.AddWithUniquenessCheck(id);
    }
    ZEF::PROEProducerOptions producerOptions;
    ZEF::PROECustomAttributeSet attributes;
    std::unique_ptr<ZEF::FilterOptions> filter;
    ZEF::IdSet typeIds;
    ZEF::EventManager events;
};

} // namespace

bool Recognize(const std::string& path) {
    return ZEF::PROEProducer::IsFileRecognized(ZEF::UTF16String::FromUTF8(path));
}

RunResult Run(const std::string& path, const DriverOptions& options) {
    RunResult result;
    const ZEF::UTF16String path16 = ZEF::UTF16String::FromUTF8(path);
    result.recognized = ZEF::PROEProducer::IsFileRecognized(path16);

    ProducerSetup setup(options);
    {
        ZEF::PROEProducer producer(path16, &setup.producerOptions);
        if (!options.customAttributes.empty())
            producer.SetCustomAttributeSet(&setup.attributes);
        try {
            producer.BeginProcess(setup.typeIds, setup.filter.get(), &setup.events);
            result.rootId = producer.RootObjectId().Id();
            Walker(producer, options, result).Visit(result.rootId);
        } catch (const ZEF::FileException& e) {
            result.error = FromFileException(e);
        } catch (const ZEF::GeneralException& e) {
            result.error = FromGeneralException(e);
        }
        producer.EndProcess();
    }
    for (const auto& e : setup.events.ExceptionEvents()) {
        EventRecord r;
        r.type = e.EventType();
        r.code = e.Exception().ErrorCode();
        r.reporter = e.Exception().Reporter();
        r.file = U8(e.Exception().FileName());
        result.events.push_back(r);
    }
    return result;
}

QueryRecord Query(const std::string& path, const DriverOptions& options) {
    QueryRecord q;
    ProducerSetup setup(options);
    ZEF::PROEProducer producer(ZEF::UTF16String::FromUTF8(path), &setup.producerOptions);
    const ZEF::FileQueryResult* result = producer.QueryFile();
    if (!result)
        return q;
    result->IsRecognized(q.recognized);
    result->IsAssembly(q.isAssembly);
    ZEF::UTF16String text;
    result->Version(text);
    q.version = U8(text);
    result->UnsupportedVersion(q.unsupported, text);
    q.unsupportedVersion = U8(text);
    return q;
}

std::string ExtensionDataTypeId(const std::string& name) {
    if (name == "material")
        return ZEF::MaterialExtensionData::PhysicalMaterialExtensionData2::kExtensionDataTypeId;
    if (name == "semantic-pmi")
        return ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
    if (name == "visual-pmi")
        return ZEF::PMI3DAExtensionData::VisualPMIExtensionData::kExtensionDataTypeId;
    return std::string();
}

nlohmann::json ToJson(const RunResult& result) {
    nlohmann::json j;
    j["recognized"] = result.recognized;
    j["root"] = result.rootId.empty() ? nlohmann::json() : nlohmann::json(result.rootId);
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : result.objects) {
        nlohmann::json jo{
            {"id", o.id}, {"kind", o.kind}, {"name", o.name}, {"children", o.children}};
        if (!o.references.empty())
            jo["references"] = o.references;
        if (o.changeKey)
            jo["changeKey"] = *o.changeKey;
        if (!o.facts.empty())
            jo["facts"] = o.facts;
        if (o.goneAfterDispose)
            jo["goneAfterDispose"] = *o.goneAfterDispose;
        objects.push_back(std::move(jo));
    }
    j["objects"] = objects;
    if (!result.missing.empty())
        j["missing"] = result.missing;
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : result.events)
        events.push_back(
            {{"type", e.type}, {"code", e.code}, {"reporter", e.reporter}, {"file", e.file}});
    j["events"] = events;
    if (result.error) {
        const ErrorRecord& e = *result.error;
        j["error"] = {{"exception", e.exception},
                      {"code", e.code < 0 ? nlohmann::json() : nlohmann::json(e.code)},
                      {"file", e.file.empty() ? nlohmann::json() : nlohmann::json(e.file)},
                      {"message", e.message}};
    } else {
        j["error"] = nullptr;
    }
    return j;
}

nlohmann::json ToJson(const QueryRecord& q) {
    return {{"recognized", q.recognized},
            {"assembly", q.isAssembly},
            {"version", q.version},
            {"unsupported", q.unsupported},
            {"unsupportedVersion", q.unsupportedVersion}};
}

} // namespace zefhost
