// Errors, lists, attributes, models and components.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Implements the data objects a caller reads after a retrieval: lists, attributes, components and
// models, along with the error types. The public getters share one pattern: a Call is opened with
// the method's name, check() runs before any member is read, and the answer is a value or a handle
// to an object held by this one. A bad list index raises an error, while a missing sub-object or
// unknown attribute kind gives an empty handle. Most answers are stored members; attribute lists
// are built on first request, and component search is left to Builder.
GRANITE_DEFINE_CLASS(xthrowable, xobject)
GRANITE_DEFINE_CLASS(KXKernelError, xthrowable)
GRANITE_DEFINE_CLASS(KXToolkitError, xthrowable)
GRANITE_DEFINE_CLASS(KList, xobject)
GRANITE_DEFINE_CLASS(KNameList, xobject)
GRANITE_DEFINE_CLASS(KAttribute, xobject)
GRANITE_DEFINE_CLASS(KAttributeDescriptor, xobject)
GRANITE_DEFINE_CLASS(KGeneralAttribute, KAttribute)
GRANITE_DEFINE_CLASS(KIntList, xobject)
GRANITE_DEFINE_CLASS(KAttributeReference, xobject)
GRANITE_DEFINE_CLASS(KMatrix3D, xobject)
GRANITE_DEFINE_CLASS(KComponent, KItem)
GRANITE_DEFINE_CLASS(KProEComponent, KComponent)
GRANITE_DEFINE_CLASS(KListedComponent, xobject)
GRANITE_DEFINE_CLASS(KWModel, xobject)
GRANITE_DEFINE_CLASS(KPartModel, KWModel)
GRANITE_DEFINE_CLASS(KAssembly, KWModel)
GRANITE_DEFINE_CLASS(KProEAssembly, KAssembly)

using granite::detail::Call;
using granite::detail::iref;

// ---- Errors ---------------------------------------------------------------

void xthrow(xthrowable* error) {
    // Throws the pointer itself, typed xthrowable*. A handler for KXToolkitError* does not match
    // even when the object is one, so handlers catch xthrowable* and look at the class through its
    // descriptor.
    throw error;
}

KXKernelError::KXKernelError(std::int32_t number, bool refCountable)
    : xthrowable(refCountable), m_number(number) {}

KXToolkitError::KXToolkitError(bool refCountable) : xthrowable(refCountable) {}

// ---- Lists ----------------------------------------------------------------

std::int32_t KList::GetCount() const {
    Call call("GetCount", this);
    call.check();
    return static_cast<std::int32_t>(m_items.size());
}

xrchandle<xobject> KList::GetItem(std::int32_t index) const {
    Call call("GetItem", this);
    call.check();
    // Checked while still signed: cast first, -1 would turn into a huge position. With 3 items, 0
    // to 2 pass, while 3 and -1 raise; an empty list raises for every index.
    if (index < 0 || index >= static_cast<std::int32_t>(m_items.size())) {
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    }
    return m_items[static_cast<std::size_t>(index)].handle();
}

std::int32_t KNameList::GetCount() const {
    Call call("GetCount", this);
    call.check();
    return static_cast<std::int32_t>(m_names.size());
}

xstring KNameList::GetItem(std::int32_t index) const {
    Call call("GetItem", this);
    call.check();
    // Same range rule as KList::GetItem. Raising keeps a bad index apart from an entry that is an
    // empty string.
    if (index < 0 || index >= static_cast<std::int32_t>(m_names.size())) {
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    }
    return m_names[static_cast<std::size_t>(index)];
}

std::int32_t KIntList::GetCount() const {
    Call call("GetCount", this);
    call.check();
    return static_cast<std::int32_t>(m_values.size());
}

std::int32_t KIntList::GetItem(std::int32_t index) const {
    Call call("GetItem", this);
    call.check();
    // Any 32-bit number can be a real element, so no return value is free to signal a bad index;
    // it is raised instead.
    if (index < 0 || index >= static_cast<std::int32_t>(m_values.size())) {
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    }
    return m_values[static_cast<std::size_t>(index)];
}

// ---- Attributes -----------------------------------------------------------

xrchandle<KIntList> KAttributeReference::GetReferencePathIds() const {
    Call call("GetReferencePathIds", this);
    call.check();
    // The ids come as one KIntList object, to be read through its own GetCount and GetItem.
    return m_pathIds.handle();
}

xrchandle<KAttributeReference> KAttribute::GetReference() const {
    Call call("GetReference", this);
    call.check();
    return m_reference.handle();
}

std::int32_t KAttributeDescriptor::Category() const {
    Call call("Category", this);
    call.check();
    return m_category;
}

xrchandle<KAttributeDescriptor> KGeneralAttribute::Descriptor() const {
    Call call("Descriptor", this);
    call.check();
    return m_descriptor.handle();
}

xstring KGeneralAttribute::Name() const {
    Call call("Name", this);
    call.check();
    return m_name;
}

xany KGeneralAttribute::Value() const {
    Call call("Value", this);
    call.check();
    return m_value;
}

// ---- Components -----------------------------------------------------------

xrchandle<KWModel> KComponent::Model() const {
    Call call("Model", this);
    call.check();
    return m_model.handle();
}

xstring KComponent::FileName() const {
    Call call("FileName", this);
    call.check();
    return m_fileName;
}

std::int32_t KComponent::GetComponentType() const {
    Call call("GetComponentType", this);
    call.check();
    return m_type;
}

xrchandle<KMatrix3D> KComponent::GetPlacement() const {
    Call call("GetPlacement", this);
    call.check();
    return m_placement.handle();
}

// Answers the same model as Model(), but only if it is an assembly; a component that places a part
// gives an empty handle.
xrchandle<KWModel> KComponent::GetSubAssemblyModel() const {
    Call call("GetSubAssemblyModel", this);
    call.check();
    if (KAssembly::cast(m_model.get()) == nullptr) {
        return {};
    }
    return m_model.handle();
}

void KComponent::SetModel(const xrchandle<KWModel>& model) {
    Call call("SetModel", this);
    call.check();
    // The caller's handle is rewrapped as an iref, the form in which components hold their model,
    // and the change is left to Builder instead of assigning m_model here.
    granite::detail::Builder::setComponentModel(*this, iref<KWModel>(model.get()));
}

xstring KProEComponent::GetModelName() const {
    Call call("GetModelName", this);
    call.check();
    return m_modelName;
}

// Reads a field of its own, so the answer can differ from FileName() of the base class, which
// reads m_fileName.
xstring KProEComponent::GetFileName() const {
    Call call("GetFileName", this);
    call.check();
    return m_proeFileName;
}

double KMatrix3D::Get(const KMatrix3D* matrix, std::int32_t row, std::int32_t column) {
    Call call("KMatrix3D::Get", matrix);
    call.check();
    // Rows and columns run from 0 to 3. Unlike the lists, a null matrix or an index outside gives
    // 0.0 without an error, so a caller cannot tell that from an element that is 0.0.
    if (matrix == nullptr || row < 0 || row > 3 || column < 0 || column > 3) {
        return 0.0;
    }
    return matrix->m_values[row][column];
}

xrchandle<KIntList> KListedComponent::GetComponentPath() const {
    Call call("GetComponentPath", this);
    call.check();
    return m_path.handle();
}

// ---- Models ---------------------------------------------------------------

KWModel::KWModel(std::shared_ptr<const granite::detail::ModelDesc> desc)
    : m_desc(std::move(desc)) {}

// Name, type code, units and version text are read from the description shared with the model at
// construction. None of these getters tests m_desc, so a model must be built with a description.
xstring KWModel::Name() const {
    Call call("Name", this);
    call.check();
    return m_desc->name;
}

std::int32_t KWModel::TypeCode() const {
    Call call("TypeCode", this);
    call.check();
    return m_desc->typeCode;
}

std::uint32_t KWModel::LengthUnitCode() const {
    Call call("LengthUnitCode", this);
    call.check();
    return m_desc->lengthUnit;
}

std::uint32_t KWModel::MassUnitCode() const {
    Call call("MassUnitCode", this);
    call.check();
    return m_desc->massUnit;
}

double KWModel::UnitFactor() const {
    Call call("UnitFactor", this);
    call.check();
    return m_desc->unitFactor;
}

xstring KWModel::ModelVersionText() const {
    Call call("ModelVersionText", this);
    call.check();
    return m_desc->versionText;
}

// Builds the list for a kind on the first call and keeps it, so a second call with the same kind
// answers the same KList object.
xrchandle<KList> KWModel::AttributeList(std::int32_t kind) const {
    Call call("AttributeList", this);
    call.check();
    auto cached = m_attributeLists.find(kind);
    if (cached != m_attributeLists.end()) {
        return cached->second.handle();
    }
    auto described = m_desc->attributes.find(kind);
    // A kind the description lacks gives an empty handle and leaves no entry in the cache.
    if (described == m_desc->attributes.end()) {
        return {};
    }
    iref<KList> list = granite::detail::Builder::attributeList(described->second);
    // Stored before it is handed out: the model's own reference keeps the list alive after the
    // caller drops its handle.
    m_attributeLists[kind] = list;
    return list.handle();
}

xrchandle<KList> KAssembly::GetComponents() const {
    Call call("GetComponents", this);
    call.check();
    // The list is a member of the assembly, so repeated calls do not collect the components again.
    return m_componentList.handle();
}

xrchandle<KList> KProEAssembly::GetListedComponents() const {
    Call call("GetListedComponents", this);
    call.check();
    return m_listed.handle();
}

xrchandle<KProEComponent> KProEAssembly::FindComponent(const KNameList* names) const {
    Call call("FindComponent", this);
    call.check();
    // When the session state is set to answer no component, the search is skipped and `names` is
    // not looked at.
    if (granite::detail::state().isNone(gstub::None::Component)) {
        return {};
    }
    // Builder answers a plain pointer, so the handle is made with attach here, where the getters
    // above ask an iref they hold.
    return xrchandle<KProEComponent>::attach(granite::detail::Builder::findComponent(*this, names));
}
