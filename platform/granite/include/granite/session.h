// The session, its entry points and the objects of model retrieval.
//
// KGetSession answers the session (empty when there is none); KWSession::cast
// gives its work-session view, through which assemblies are retrieved with
// retrieval options and a dependency tracker. Neutral files are imported
// through the translator with the base session's import settings.
//
// Names that the session receives (NameStatus, OpenModelFile, RetrieveModel)
// are file paths, resolved folder by folder without regard to letter case;
// "/" and "\" both separate folders, and a file name that is absent but
// exists with numeric version suffixes ("bracket.prt.3") resolves to the
// newest of them. Model names (HasModel, EraseModel, EraseModelByName) are
// compared without regard to case.
#pragma once

#include "granite/conversion.h"
#include "granite/detail/iref.h"
#include "granite/editing.h"
#include "granite/lists.h"
#include "granite/model.h"
#include "granite/xstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KModelFile;
class KColorAttribute;
class KRetrieveOptions;
class KDependencyTracker;

// The toolkit's handle on an opened model file.
class GRANITE_API KModelFile : public xobject {
    GRANITE_CLASS(KModelFile)
public:
    // Ends the use of the file; models retrieved from it stay valid.
    void Close();

private:
    KModelFile() = default;
    ~KModelFile() override;
    std::string m_path; // resolved path
    std::shared_ptr<const granite::detail::ModelDesc> m_desc;
    bool m_closed = false;
};

class GRANITE_API KSession : public xobject {
    GRANITE_CLASS(KSession)
public:
    // Opens the named model file; empty when it is missing or is not a
    // model file.
    xrchandle<KModelFile> OpenModelFile(const xstring& name);
    // The status of a model name: the model file's "nameStatus", 0 when the
    // file cannot be read.
    std::int32_t NameStatus(const xstring& name);
    void SetMode(std::int32_t mode, bool on);

    // Retrieval from an opened model file; `baseName` is the file's name
    // without folder, extension and version suffix (case ignored). Each
    // answers empty for a file of another kind, another base name, a closed
    // or null file.
    xrchandle<KWModel> RetrievePart(const xrchandle<KModelFile>& file, const xstring& baseName);
    xrchandle<KWModel> RetrieveGAssembly(const xrchandle<KModelFile>& file,
                                         const xstring& baseName);
    // The component of a part instance file; its Model() is the instance.
    xrchandle<KProEComponent> RetrieveInstance(const xrchandle<KModelFile>& file,
                                               const xstring& baseName);
    // The file's header text; a null string for a null file.
    xstring HeaderText(const xrchandle<KModelFile>& file);
    xrchandle<KDependencyTracker> CreateDependencyTracker();

    // The session's models: every model it retrieved (components included)
    // until erased. Erasing a model also erases the models that were loaded
    // only as components and that no model left in the session uses.
    bool HasModel(const xstring& name, std::int32_t typeCode);
    void EraseModel(const xstring& name, std::int32_t typeCode);
    // Erases the first model of that name, of any type; answers it (the
    // caller releases the handle), empty when there was none.
    xrchandle<KWModel> EraseModelByName(const xstring& name);

protected:
    KSession() = default;
};

class GRANITE_API KWSession : public KSession {
    GRANITE_RTTI(KWSession)
public:
    // The work-session view of a session; null for null, for another class
    // of object, and while "no work session" is switched on.
    static KWSession* cast(xobject* object);
    template <class U> static KWSession* cast(const xrchandle<U>& handle) {
        return KWSession::cast(static_cast<xobject*>(handle.get()));
    }

    // A converter of bodies under the settings; empty for empty settings.
    xrchandle<KConverter> CreateConverter(const xrchandle<KConversionSettings>& settings);
    // `self` is this session's own handle; the two numbers are reserved (0).
    xrchandle<KRetrieveOptions> CreateRetrieveOptions(const xrchandle<KWSession>& self,
                                                      std::int32_t a, std::int32_t b);
    // Retrieves an assembly (or part) model by file name: a Pro/ENGINEER file
    // when `instance` is false, a family-table instance file when true. The
    // tracker, when given, is set to the dependencies that the retrieval
    // could not satisfy. `reserved` is passed empty.
    xrchandle<KWModel> RetrieveModel(const xstring& name, bool instance,
                                     const xrchandle<xobject>& reserved,
                                     const xrchandle<KRetrieveOptions>& options,
                                     const xrchandle<KDependencyTracker>& tracker);

    // The model editor (granite/editing.h): empty for an empty target.
    // Every editor opened must be closed; one released while open counts
    // as left open (gstub::Counters).
    xrchandle<KModelEditor> OpenModelEditor(const xrchandle<KEditTarget>& target);
    // Closing an editor that is closed already, or an empty one, does nothing.
    void CloseModelEditor(const xrchandle<KModelEditor>& editor);
    // The owner of new attributes of the item; `reserved` is passed 0.
    // Empty for an empty item.
    xrchandle<KAttributeOwner> AttributeOwnerFor(const xrchandle<KItem>& item,
                                                 std::int32_t reserved);
    // A new colour attribute without values, attached to nothing yet;
    // empty for an empty owner.
    xrchandle<KColorAttribute> NewColorAttribute(const xrchandle<KAttributeOwner>& owner);

private:
    KWSession() = default;
};

class GRANITE_API KRetrieveOptions : public xobject {
    GRANITE_CLASS(KRetrieveOptions)
public:
    void SetRetrieveFlagA(bool on);
    void SetRetrieveFlagB(bool on);
    void SetRetrieveFlagC(bool on);
    void SetRetrieveFlagD(bool on);
    void SetRetrieveFlagE(bool on);
    void SetRetrieveFlagF(bool on);

private:
    KRetrieveOptions() = default;
    void setFlag(int index, bool on);
    bool m_flags[6] = {};
};

// One dependency that a retrieval could not satisfy.
class GRANITE_API KTrackerEntry : public xobject {
    GRANITE_CLASS(KTrackerEntry)
public:
    // The path of component names designating the component; may be empty.
    xrchandle<KNameList> Names() const;
    std::int32_t State() const;

private:
    KTrackerEntry() = default;
    granite::detail::iref<KNameList> m_names;
    std::int32_t m_state = 0;
};

class GRANITE_API KDependencyTracker : public xobject {
    GRANITE_CLASS(KDependencyTracker)
public:
    // The entries (KTrackerEntry items, possibly empty items).
    xrchandle<KList> Entries() const;

private:
    KDependencyTracker() = default;
    granite::detail::iref<KList> m_entries;
};

class GRANITE_API KNeutralImportSettings : public xobject {
    GRANITE_CLASS(KNeutralImportSettings)
public:
    void SetImportFlagA(bool on);
    void SetImportFlagB(bool on);

private:
    KNeutralImportSettings() = default;
    bool m_flagA = false;
    bool m_flagB = false;
};

class GRANITE_API KBaseSession : public xobject {
    GRANITE_CLASS(KBaseSession)
public:
    xrchandle<KNeutralImportSettings> NeutralImportSettings();

private:
    KBaseSession() = default;
};

class GRANITE_API KTranslator : public xobject {
    GRANITE_CLASS(KTranslator)
public:
    // Imports the model of a neutral file. `format` must be 2 (neutral);
    // `reserved` is passed empty.
    xrchandle<KWModel> ImportModel(std::int32_t format, const xrchandle<KModelFile>& file,
                                   const xrchandle<KNeutralImportSettings>& settings,
                                   const xrchandle<xobject>& reserved);

private:
    KTranslator() = default;
};

// Entry points. Each answers a new handle, empty when the object is switched
// off (gstub::None).
GRANITE_API xrchandle<KSession> KGetSession();
GRANITE_API xrchandle<KBaseSession> KGetBaseSession();
GRANITE_API xrchandle<KTranslator> KGetTranslator();
