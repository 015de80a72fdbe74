// proe-inspect: the command-line host. It drives the producer over one model
// file as the host framework would and prints what the producer hands over.

#include "host_driver/host_driver.h"

#include "zef/exceptions.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

namespace {

// Scripts tell outcomes apart by these values, and the help text lists them too, so the two must
// change together. Status 1 comes from --recognize alone: --query ends with 0 for a file that is
// not recognised, and a full run prints the verdict but takes its status from whether an error was
// recorded.
constexpr int kExitOk = 0;
constexpr int kExitNotRecognized = 1;
constexpr int kExitUsage = 2;
constexpr int kExitException = 3;

// A raw string printed as it stands, so its line breaks and columns are what the user sees.
// Nothing ties it to the flag chain in main; a flag added there has to be added here by hand.
const char* const kHelp = R"(usage: proe-inspect MODEL [flags]

Reads a Pro/ENGINEER model file through the producer and prints the objects it
produces as an indented tree, then the events it posted.

modes:
  --recognize            only ask whether the file is recognised; prints
                         "recognized" (exit 0) or "not recognized" (exit 1)
  --query                only ask QueryFile: recognised, assembly, version text,
                         unsupported version
  --json                 print the result as one JSON document

producer options:
  --no-layers            WantLayer off
  --component-files      ProduceFileForComponent on
  --ref-file-info        ProduceRefFileInfo on
  --attribute NAME       report the parameter NAME as a custom attribute
                         (repeatable)

what the host asks for:
  --want KIND            request extension data: material, semantic-pmi,
                         visual-pmi (repeatable)
  --filter QUERY=yes|no  answer a filter query, such as WantSolidBodies or
                         NoLoad (repeatable); with any --filter the producer gets
                         a filter object whose other queries answer yes
  --snapshot N           change-key snapshot version (default 3, the current form)
  --dispose              dispose of every id after reading it, and show that
                         Load then answers nothing
  --help                 this text

exit status: 0 success, 1 not recognised (--recognize), 2 usage error,
3 the producer threw an exception.
)";

// Returns the exit status so that main can report and leave in one statement. The text goes to
// stderr, which keeps stdout free for the tree or the JSON document.
int Usage(const std::string& message) {
    std::cerr << "proe-inspect: " << message << "\n(try --help)\n";
    return kExitUsage;
}

// Two spaces per level, so depth 3 gives six. The depth must not be negative: the cast to an
// unsigned size would turn it into a huge length.
std::string Indent(int depth) {
    return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

// A string is taken out of its JSON form because dump() would put it in quotes and escape it;
// other values, nested ones included, come out as compact JSON on one line.
std::string FactText(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Prints the object graph as a tree in which an id is expanded once and is an arrow line wherever
// else it occurs. It keeps a reference to the result, which must outlive it, and it never clears
// printed_, so one printer serves for one Print.
class TreePrinter {
public:
    // Children are named by id, so the index turns an id into its position in the result. If two
    // records share an id, the later one wins and is the one printed.
    explicit TreePrinter(const zefhost::RunResult& r) : result_(r) {
        for (std::size_t i = 0; i < r.objects.size(); ++i)
            index_[r.objects[i].id] = i;
    }

    // Walks down from the root first, then picks up the objects that walk did not reach. With an
    // empty root id, every object falls into the second group.
    void Print(std::ostream& out) {
        if (!result_.rootId.empty())
            PrintObject(out, result_.rootId, 0);
        bool header = false;
        // Objects are taken in result order, and one printed as a child earlier in this loop is
        // skipped. If a child is listed before its parent, it is expanded on its own here and the
        // parent then shows only an arrow to it.
        for (const auto& o : result_.objects) {
            if (printed_.count(o.id))
                continue;
            if (!header) {
                out << "referenced objects:\n";
                header = true;
            }
            PrintObject(out, o.id, 1);
        }
        for (const auto& id : result_.missing)
            out << "missing: " << id << " (named by an object, not loaded)\n";
    }

private:
    void PrintObject(std::ostream& out, const std::string& id, int depth) {
        const auto it = index_.find(id);
        // The arrow stands for two cases: an id without a record, and one already expanded above.
        if (it == index_.end() || printed_.count(id)) {
            out << Indent(depth) << "-> " << id << "\n";
            return;
        }
        // Marked before the children are visited; otherwise objects that refer to each other in a
        // ring would recurse without end.
        printed_[id] = true;
        const zefhost::ObjectRecord& o = result_.objects[it->second];
        out << Indent(depth) << o.kind << " \"" << o.name << "\" [" << o.id << "]\n";
        // Facts go two levels in and children one, so under a root at depth 0 facts start at
        // column 4 and child objects at column 2, which keeps the two apart.
        for (const auto& [key, value] : o.facts.items())
            out << Indent(depth + 2) << key << ": " << FactText(value) << "\n";
        if (o.changeKey)
            out << Indent(depth + 2) << "changeKey: " << *o.changeKey << "\n";
        // Three states: unset prints nothing, while a value of false is still reported, as "still
        // loaded".
        if (o.goneAfterDispose)
            out << Indent(depth + 2) << "after Dispose: "
                << (*o.goneAfterDispose ? "Load answers nothing" : "still loaded") << "\n";
        for (const auto& child : o.children)
            PrintObject(out, child, depth + 1);
    }

    const zefhost::RunResult& result_;
    std::map<std::string, std::size_t> index_;
    std::map<std::string, bool> printed_;
};

void PrintEvents(std::ostream& out, const zefhost::RunResult& r) {
    out << "events: " << r.events.size() << "\n";
    for (const auto& e : r.events)
        out << "  code " << e.code << " ("
            << ZEF::FileException::CodeMeaning(
                   static_cast<ZEF::FileException::FileErrorCodeEnum>(e.code))
            << ") " << e.file << "\n"
            << (e.reason.empty() ? "" : "    reason: " + e.reason + "\n");
}

// Builds one line from whichever parts are present, with the reason on a line of its own. A
// negative code means there is none, so its meaning is not looked up.
void PrintError(std::ostream& out, const zefhost::ErrorRecord& e) {
    out << "error: " << e.exception;
    if (e.code >= 0)
        out << " code " << e.code << " ("
            << ZEF::FileException::CodeMeaning(
                   static_cast<ZEF::FileException::FileErrorCodeEnum>(e.code))
            << ")";
    if (!e.file.empty())
        out << " file " << e.file;
    if (!e.message.empty())
        out << ": " << e.message;
    out << "\n";
    if (!e.reason.empty())
        out << "  reason: " << e.reason << "\n";
}

} // namespace

int main(int argc, char** argv) {
    zefhost::DriverOptions options;
    std::string model;
    bool json = false, recognize = false, query = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the flag's value and moves i past it, so the loop does not
        // read it again as a flag. It gives null at the end of the list and does not look at the
        // text: "--attribute --json" asks for an attribute named "--json".
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)flag;
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return kExitOk;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--recognize") {
            recognize = true;
        } else if (arg == "--query") {
            query = true;
        } else if (arg == "--no-layers") {
            options.wantLayer = false;
        } else if (arg == "--component-files") {
            options.produceFileForComponent = true;
        } else if (arg == "--ref-file-info") {
            options.produceRefFileInfo = true;
        } else if (arg == "--dispose") {
            options.dispose = true;
        } else if (arg == "--attribute") {
            const char* v = value("--attribute");
            if (!v)
                return Usage("--attribute needs a NAME");
            options.customAttributes.push_back(v);
        } else if (arg == "--want") {
            const char* v = value("--want");
            // A missing value and an unknown kind both end as an empty id, so one check covers
            // them.
            const std::string id = v ? zefhost::ExtensionDataTypeId(v) : std::string();
            if (id.empty())
                return Usage("--want needs material, semantic-pmi or visual-pmi");
            options.extensionDataTypeIds.push_back(id);
        } else if (arg == "--filter") {
            const char* v = value("--filter");
            const std::string spec = v ? v : "";
            // Splits at the first '=': "NoLoad=yes" gives the name "NoLoad" and the answer "yes",
            // while "NoLoad=yes=no" gives the answer "yes=no", which is refused below.
            const auto eq = spec.find('=');
            if (eq == std::string::npos)
                return Usage("--filter needs QUERY=yes|no");
            const std::string name = spec.substr(0, eq), answer = spec.substr(eq + 1);
            const auto q = ZEF::FilterOptions::QueryByName(name.c_str());
            // QueryByName answers kQueryCount for a name it does not know, so it must be ruled out
            // before q is used as a key.
            if (q == ZEF::FilterOptions::kQueryCount)
                return Usage("unknown filter query: " + name);
            if (answer != "yes" && answer != "no")
                return Usage("--filter answer must be yes or no");
            options.filter[q] = answer == "yes";
        } else if (arg == "--snapshot") {
            const char* v = value("--snapshot");
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : -1;
            // The null test comes first because end is set only when strtol ran. "3x" leaves end
            // at the 'x' and is refused, and a number too large for long comes back as the largest
            // long and fails the upper bound.
            if (!v || *end != '\0' || n < 0 || n > 100)
                return Usage("--snapshot needs a version number");
            options.snapshot = static_cast<ZEF::SnapshotVersionEnum>(n);
        } else if (!arg.empty() && arg[0] == '-') {
            // Comes after the known flags and before the model, so a mistyped flag is not taken
            // for a file name. A model whose name starts with '-' has to be given with a path,
            // such as ./-name.
            return Usage("unknown flag: " + arg);
        } else if (model.empty()) {
            model = arg;
        } else {
            return Usage("only one MODEL may be given");
        }
    }
    if (model.empty())
        return Usage("no MODEL given");
    if (recognize && query)
        return Usage("--recognize and --query exclude each other");

    // Of the parsed flags only --json matters here, as Recognize takes no options. The exit status
    // carries the answer in both output forms.
    if (recognize) {
        const bool yes = zefhost::Recognize(model);
        if (json)
            std::cout << nlohmann::json{{"recognized", yes}}.dump(2) << "\n";
        else
            std::cout << (yes ? "recognized" : "not recognized") << "\n";
        return yes ? kExitOk : kExitNotRecognized;
    }

    if (query) {
        const zefhost::QueryRecord q = zefhost::Query(model, options);
        if (json) {
            std::cout << zefhost::ToJson(q).dump(2) << "\n";
        } else {
            std::cout << "recognized: " << (q.recognized ? "yes" : "no") << "\n"
                      << "assembly: " << (q.isAssembly ? "yes" : "no") << "\n"
                      << "version: " << q.version << "\n"
                      << "unsupported version: "
                      << (q.unsupported ? "yes (" + q.unsupportedVersion + ")" : "no") << "\n";
        }
        return kExitOk;
    }

    const zefhost::RunResult result = zefhost::Run(model, options);
    if (json) {
        std::cout << zefhost::ToJson(result).dump(2) << "\n";
    } else {
        std::cout << "file: " << model << " ("
                  << (result.recognized ? "recognized" : "not recognized") << ")\n";
        // The tree is printed even when the run ended in an error, so whatever objects were
        // recorded are shown before the error line.
        TreePrinter(result).Print(std::cout);
        PrintEvents(std::cout, result);
        if (result.error)
            PrintError(std::cout, *result.error);
    }
    return result.error ? kExitException : kExitOk;
}
