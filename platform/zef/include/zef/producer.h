// The producer protocol: what a reader plug-in offers the host.
#pragma once

#include "zef/ids.h"
#include "zef/idset.h"
#include "zef/object.h"
#include "zef/options.h"

namespace ZEF {

class EventManager;

// What a producer can tell about its file before reading it.
class ZEF_API FileQueryResult {
public:
    virtual ~FileQueryResult();
    virtual bool IsRecognized(bool& recognized) const = 0;
    virtual bool IsAssembly(bool& assembly) const = 0;
    virtual bool Version(UTF16String& version) const = 0;
    virtual bool UnsupportedVersion(bool& unsupported, UTF16String& version) const = 0;
};

class ZEF_API IProducer {
public:
    IProducer() = default;
    IProducer(const IProducer&) = delete;
    IProducer& operator=(const IProducer&) = delete;
    virtual ~IProducer();

    virtual const FileQueryResult* QueryFile() = 0;
    virtual RootId RootObjectId() const = 0;
    // Loads everything at once; the host's default does nothing.
    virtual void LoadUniverse();
    virtual IObject* Load(const UTF8String& id) = 0;
    // The host's default does nothing.
    virtual void Unload(const UTF8String& id);
    virtual void Dispose(const UTF8String& id) = 0;
    virtual void BeginProcess(const IdSet& extensionDataTypeIds, const FilterOptions* filter,
                              const EventManager* events) = 0;
    virtual void EndProcess() = 0;
};

} // namespace ZEF
