// A host built against the installed package: it links the plug-in, runs a
// pass over a sample as the host framework does, and checks that the
// library the loader picked is the installed one, with its version in the
// SONAME and no run path into the tree it was built in.
//
//   host_consumer [BUILD_TREE]
#include "zef_proe/producer.h"

#include "zef/component.h"
#include "zef/exceptions.h"
#include "zef/object.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++g_failures;
    }
}

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

ZEF::UTF16String Sample(const char* name) {
    return ZEF::UTF16String::FromUTF8(std::string(SAMPLES_DIR) + "/" + name);
}

// The loaded plug-in as the dynamic loader sees it.
void CheckLoadedLibrary(const std::string& buildTree) {
    Dl_info info{};
    Check(dladdr(reinterpret_cast<void*>(&ZEF::PROEProducer::IsFileRecognized), &info) != 0,
          "dladdr finds the producer's code");
    if (!info.dli_fname)
        return;
    Check(RealPath(info.dli_fname) == RealPath(INSTALLED_LIBRARY),
          std::string("the plug-in is loaded from the installed package, not from ") +
              info.dli_fname);

    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    Check(handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map, "the link map");
    if (!map)
        return;
    const char* strings = nullptr;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    std::string soname, runpath;
    for (const ElfW(Dyn)* d = map->l_ld; strings && d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_SONAME)
            soname = strings + d->d_un.d_val;
        if (d->d_tag == DT_RUNPATH || d->d_tag == DT_RPATH)
            runpath += std::string(strings + d->d_un.d_val) + ":";
    }
    Check(soname == EXPECTED_SONAME, "SONAME " + soname + ", expected " EXPECTED_SONAME);
    if (!buildTree.empty())
        Check(runpath.find(RealPath(buildTree)) == std::string::npos &&
                  runpath.find(buildTree) == std::string::npos,
              "the run path " + runpath + " names no folder of the build tree " + buildTree);
    dlclose(handle);
}

// The host's pass over a part: recognition, the producer with options and
// parameter names, the root file and its part, the end of the pass.
void CheckPass() {
    Check(ZEF::PROEProducer::IsFileRecognized(Sample("bracket.prt")), "bracket.prt is recognised");
    Check(!ZEF::PROEProducer::IsFileRecognized(Sample("no-such-file.prt")),
          "a missing file is not recognised");

    ZEF::PROEProducerOptions options;
    options.SetWantLayer(true);
    ZEF::PROECustomAttributeSet names;
    names.Add("MATERIAL");
    names.Add("MATERIAL");
    Check(names.Size() == 1 && names.Find("MATERIAL"), "the custom attribute set keeps one name");

    ZEF::EventManager events;
    ZEF::PROEProducer producer(Sample("bracket.prt"), &options);
    producer.SetCustomAttributeSet(&names);
    producer.BeginProcess(ZEF::IdSet(), nullptr, &events);
    const ZEF::UTF8String rootId = producer.RootObjectId().Id();
    const auto* file = dynamic_cast<const ZEF::IFile*>(producer.Load(rootId));
    Check(file != nullptr, "the root id " + rootId + " loads a file");
    if (file) {
        Check(file->Name() == ZEF::UTF16String::FromUTF8("bracket"), "the file is named bracket");
        Check(file->ChildCount() == 1, "the file has one child");
        const auto* part =
            file->ChildCount() == 1
                ? dynamic_cast<const ZEF::IPart*>(producer.Load(file->ChildId(0).Id()))
                : nullptr;
        Check(part != nullptr, "the file's child loads a part");
        ZEF::UTF8String key;
        Check(part && part->ChangeKey(ZEF::kSnapshotVersion2, key) == ZEF::kSpecified &&
                  key.size() == 40,
              "the part has a change key");
    }
    producer.EndProcess();
    Check(events.ExceptionEvents().empty(), "the pass over bracket.prt posts no file problem");
}

// A failure crosses the library boundary as the host's exception type.
void CheckFailure() {
    ZEF::PROEProducerOptions options;
    ZEF::PROEProducer producer(Sample("broken.prt"), &options);
    ZEF::EventManager events;
    int code = -1;
    try {
        producer.BeginProcess(ZEF::IdSet(), nullptr, &events);
    } catch (const ZEF::FileException& e) {
        code = e.ErrorCode();
    }
    Check(code == ZEF::FileException::kNotReadable,
          "broken.prt ends in a FileException of code 4, got " + std::to_string(code));
}

} // namespace

int main(int argc, char** argv) {
    CheckLoadedLibrary(argc > 1 ? argv[1] : "");
    CheckPass();
    CheckFailure();
    if (g_failures == 0)
        std::printf("the installed plug-in loads and reads bracket.prt\n");
    return g_failures == 0 ? 0 : 1;
}
