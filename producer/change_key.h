// The sections of text from which every object's change key is built. Each
// object's ChangeKey appends its sections in its own order, then the
// extension-data section, then hashes the key.
//
// The snapshot version selects older key forms: version 1, version 2, and
// every other value (the current form).
#pragma once

#include "zef/component.h"
#include "zef/fileinfo.h"
#include "zef/geometry.h"
#include "zef/object.h"

#include <set>

namespace ZEF {

// File properties that keep the file's version text, from which the
// "OriginalSystem" section is cut (the part's and the assembly's
// PROEFileProperties).
class PROEVersionTextProperties : public FileProperties {
public:
    explicit PROEVersionTextProperties(const UTF8String& versionText) : versionText_(versionText) {}
    UTF8String VersionText() const { return versionText_; }

private:
    UTF8String versionText_;
};

namespace PROEChangeKey {

// Each of these appends nothing for a null object.
// "Label": the display name's file-name part; lower-cased except in version 1.
void AppendLabel(const IObject* object, UTF8String& key, SnapshotVersionEnum version);
// "LengthUnit", "DisplayAngleUnit", "DisplayLengthUnit".
void AppendUnits(const IUnit* object, UTF8String& key, SnapshotVersionEnum version);
// "Transform", only when the object has a matrix.
void AppendTransform(const ITransformable* object, UTF8String& key, SnapshotVersionEnum version);
// "StyleSet", "TextureSet", "GroupSet", "LODSet", and "LayerSet" except in
// version 1; each set sorted, each id once.
void AppendAttributeSets(const IAttributeSets* object, UTF8String& key,
                         SnapshotVersionEnum version);
// Label, units and attribute sets, then "ComponentStyles" and
// "ComponentFileProperties" (the label even without file properties).
void AppendComponent(const IComponent* object, UTF8String& key, SnapshotVersionEnum version);
// Label, units, transform, the three tolerances, "IsVisible", "IsNetVisible"
// and "Styles" (as the object lists them).
void AppendGeometry(const IGeometry* object, UTF8String& key, SnapshotVersionEnum version);
// The geometry sections, then "WorkFeaturePosition".
void AppendWorkFeaturePosition(const IWorkFeature* object, UTF8String& key,
                               SnapshotVersionEnum version);
// "SubEntityStyles", only when the object has a styles map.
void AppendSubEntityStyles(const ISubEntityStyles* object, UTF8String& key,
                           SnapshotVersionEnum version);

// "Title" ... "CustomProperties". The originating system is cut from the
// stored version text at "by" in versions 1 and 2, at the first "("
// otherwise; property names are not part of the key.
void AppendFileProperties(const FileProperties* properties, UTF8String& key,
                          SnapshotVersionEnum version);
// "ExtensionData": what the object answers for the extension data that the
// host requested in the running pass.
void AppendExtensionData(const IObject* object, UTF8String& key, SnapshotVersionEnum version);
// The same for the requested ids given, which a data object captured when it
// was made (it is read from the host's threads and never asks the producer).
void AppendExtensionData(const IObject* object, const IdSet& requested, UTF8String& key,
                         SnapshotVersionEnum version);

// The children's ids, sorted, each once, without separators; the caller
// writes the label.
void AppendChildIds(UTF8String& key, const IAssembly* assembly);
void AppendFileChildIds(UTF8String& key, const IFile* file);
void ConcatenateIds(UTF8String& key, const std::set<UTF8String>& ids);

} // namespace PROEChangeKey
} // namespace ZEF
