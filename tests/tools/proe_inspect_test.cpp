// The command-line host as a user runs it: output shapes and exit statuses.
#include "support/model_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// Runs the command-line host through the shell and checks its text and its exit status: 0 for a
// finished run, 1 for a file that is not recognized, 2 for wrong usage and 3 for a pass that ended
// in a file exception. Inspect keeps the raw output, so the plain tree and the JSON form can both
// be tested; later helpers parse it and pick objects by id or kind. Paths go through Quote because
// the arguments become part of a command line. Several tests alter one detail of a model and
// compare the change keys of separate runs.
struct Outcome {
    int status = -1;
    std::string out;
};

// Wraps the text in single quotes, within which the shell takes every character literally. A
// single quote cannot stand inside them, so it closes the quoting, adds an escaped quote and opens
// it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Takes the arguments as one piece of shell text, so the caller quotes paths and puts spaces
// between options. If the process cannot be started, the status is -1 and the text empty.
Outcome Inspect(const std::string& args) {
    Outcome o;
    const std::string command = std::string(PROE_INSPECT) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return o;
    std::array<char, 4096> buffer;
    std::size_t n;
    // Reading goes on to the end of the output before pclose, since a child still writing into a
    // closed pipe would be ended by a signal and its status lost.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        o.out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    // The exit code is only defined for a child that exited by itself; -1 stands for the rest and
    // matches none of the statuses the tests expect.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

const std::string kSample = std::string(ZEF_SAMPLES_DIR) + "/bracket.prt";

TEST(ProeInspect, RecognizeSplitsFilesAndSetsTheStatus) {
    const zeftest::ModelDir dir;
    const std::string other = dir.Write("notes.txt", "just some text\n");
    // The description is empty, so the header line is all there is to recognize this file by.
    const std::string g = dir.Write("shape.g", "#UGC:2 ASSEMBLY\n{}\n");

    Outcome o = Inspect("--recognize " + Quote(kSample));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "recognized\n");
    o = Inspect("--recognize " + Quote(g));
    EXPECT_EQ(o.status, 0);
    o = Inspect("--recognize " + Quote(other));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "not recognized\n");
    // A path with no file behind it is simply not recognized, status 1. Opening the same kind of
    // path for a pass is an exception with status 3.
    o = Inspect("--recognize " + Quote(dir.Join("missing.prt")));
    EXPECT_EQ(o.status, 1);
}

TEST(ProeInspect, JsonDocumentHasItsShape) {
    const Outcome o = Inspect("--json " + Quote(kSample));
    ASSERT_EQ(o.status, 0) << o.out;
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), true);
    ASSERT_TRUE(j.at("root").is_string());
    ASSERT_TRUE(j.at("objects").is_array());
    ASSERT_FALSE(j.at("objects").empty());
    // The root comes first in the list, and "root" repeats its id, so a reader can start from
    // either.
    const auto& root = j.at("objects").at(0);
    EXPECT_EQ(root.at("id"), j.at("root"));
    EXPECT_EQ(root.at("kind"), "File");
    EXPECT_TRUE(root.at("name").is_string());
    EXPECT_TRUE(root.at("children").is_array());
    EXPECT_EQ(root.at("facts").at("path"), kSample);
    EXPECT_TRUE(j.at("events").is_array());
    // Only the types are checked here, because the list may well be empty for this sample.
    for (const auto& e : j.at("events")) {
        EXPECT_TRUE(e.at("code").is_number_integer());
        EXPECT_TRUE(e.at("file").is_string());
    }
    // The member is there with the value null on success, so a reader can use at() without asking
    // first.
    EXPECT_TRUE(j.at("error").is_null());
}

TEST(ProeInspect, RootFileShowsItsFactsAndAHashedKey) {
    const Outcome o = Inspect("--json " + Quote(kSample));
    ASSERT_EQ(o.status, 0) << o.out;
    const auto root = nlohmann::json::parse(o.out).at("objects").at(0);
    EXPECT_EQ(root.at("id"), "bracket.prt");
    EXPECT_EQ(root.at("name"), "bracket");
    const auto& facts = root.at("facts");
    EXPECT_EQ(facts.at("root"), true);
    const std::string modified = facts.at("modified");
    // The time depends on when the sample was written to disk, so only its length is compared with
    // a model text of 20 characters.
    EXPECT_EQ(modified.size(), std::string("2000-01-01T00:00:00Z").size()) << modified;
    for (const char* unit : {"lengthUnit", "displayLengthUnit", "displayAngleUnit"})
        EXPECT_TRUE(facts.contains(unit)) << unit;
    EXPECT_TRUE(facts.at("styleSet").is_array());
    EXPECT_TRUE(facts.at("fileProperties").is_null()); // a file has none of its own
    // The key must be 40 lowercase hexadecimal digits, so the raw state it is made from does not
    // show in the output.
    const std::string key = root.at("changeKey");
    EXPECT_EQ(key.size(), 40u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    // Snapshot version 1 has no layer set, so another key.
    const auto v1 = nlohmann::json::parse(Inspect("--json --snapshot 1 " + Quote(kSample)).out);
    EXPECT_NE(v1.at("objects").at(0).at("changeKey"), key);
}

// Without --snapshot the keys are the current form: the part's originating
// system is cut at the first "(" of its header text, which the older forms
// cut at "by" (this header has none, so they leave it out).
TEST(ProeInspect, DefaultKeysAreTheCurrentForm) {
    // Runs the sample with the given options, which must end in a space unless empty, and answers
    // the part's change key. If the part is not found the answer is an empty string.
    const auto partKey = [](const std::string& options) {
        const Outcome o = Inspect("--json " + options + Quote(kSample));
        EXPECT_EQ(o.status, 0) << o.out;
        const auto document = nlohmann::json::parse(o.out);
        for (const auto& object : document.at("objects"))
            if (object.at("id") == "bracket.prt|Part")
                return object.at("changeKey").get<std::string>();
        return std::string();
    };
    const std::string byDefault = partKey("");
    // Two empty answers would compare equal below, so the length is asserted before the keys are
    // compared.
    ASSERT_EQ(byDefault.size(), 40u);
    EXPECT_EQ(byDefault, partKey("--snapshot 3 "));
    // Form 2 has to differ here; otherwise the equality with form 3 would not show which form the
    // default is.
    EXPECT_NE(byDefault, partKey("--snapshot 2 "));
}

TEST(ProeInspect, QueryOfAFileThatIsNoModelIsUnrecognised) {
    const zeftest::ModelDir dir;
    // Both halves are bad: the header word is cut short and the body is not JSON. A query still
    // exits with 0, because "not recognized" is an answer and not an error.
    const std::string broken = dir.Write("broken.prt", "#UGC:2 PAR\n{not json\n");
    const Outcome o = Inspect("--query --json " + Quote(broken));
    ASSERT_EQ(o.status, 0) << o.out;
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), false);
    EXPECT_EQ(j.at("version"), "Unknown Version");
    EXPECT_EQ(j.at("unsupported"), false);
}

TEST(ProeInspect, QueryShowsUnsupportedAndBrokenModels) {
    const zeftest::ModelDir dir;
    // The toolkit refuses the model as unsupported (kernel error 10069).
    const std::string refused =
        dir.WriteModel("refused.prt", "#UGC:2 PART",
                       R"json({"headerText":" Pro/ENGINEER Wildfire 5.0  (M010)",)json"
                       R"json("faults":[{"op":"RetrievePart","kernel":10069}]})json");
    Outcome o = Inspect("--query --json " + Quote(refused));
    ASSERT_EQ(o.status, 0) << o.out;
    auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), true);
    EXPECT_EQ(j.at("unsupported"), true);
    // The version is the header text " Pro/ENGINEER Wildfire 5.0  (M010)" without its leading
    // blank, cut before the "(" and without the blanks in front of it. "version" stays unknown all
    // the same, so the two members must be read separately.
    EXPECT_EQ(j.at("unsupportedVersion"), "Pro/ENGINEER Wildfire 5.0");
    EXPECT_EQ(j.at("version"), "Unknown Version");
    EXPECT_EQ(Inspect(Quote(refused)).status, 3); // and the pass fails with code 3

    // A recognised header over a body that is no model.
    o = Inspect("--query --json " + Quote(std::string(ZEF_SAMPLES_DIR) + "/broken.prt"));
    ASSERT_EQ(o.status, 0) << o.out;
    j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), false);
    EXPECT_EQ(j.at("version"), "Unknown Version");
}

TEST(ProeInspect, ThrownFileExceptionIsOneLineAndStatusThree) {
    const zeftest::ModelDir dir;
    // Join only forms the path and nothing is written there, so the file does not exist when the
    // host looks for it.
    const std::string missing = dir.Join("gone.prt");
    Outcome o = Inspect(Quote(missing));
    EXPECT_EQ(o.status, 3);
    // The message is searched for as one piece, so the exception name, code, meaning and path must
    // stand on the same line in this order.
    EXPECT_NE(o.out.find("error: FileException code 1 (file missing) file " + missing),
              std::string::npos)
        << o.out;

    o = Inspect("--json " + Quote(missing));
    EXPECT_EQ(o.status, 3);
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("error").at("exception"), "FileException");
    EXPECT_EQ(j.at("error").at("code"), 1);
    EXPECT_EQ(j.at("error").at("file"), missing);
    EXPECT_TRUE(j.at("root").is_null());
}

TEST(ProeInspect, UsageErrorsAreStatusTwo) {
    // Each entry has one mistake: no arguments, an unknown option, an unknown --want name, an
    // unknown filter, a filter value other than yes or no, a snapshot that is no number, two
    // files, and an option without its value.
    for (const std::string& args : std::vector<std::string>{
             std::string(""), "--bogus " + Quote(kSample), "--want nothing " + Quote(kSample),
             "--filter WantNothing=yes " + Quote(kSample),
             "--filter NoLoad=maybe " + Quote(kSample), "--snapshot x " + Quote(kSample),
             Quote(kSample) + " " + Quote(kSample), std::string("--attribute")}) {
        EXPECT_EQ(Inspect(args).status, 2) << args;
    }
    // Asking for help is not an error, so the status is 0. The text must go to standard output,
    // because Inspect discards standard error.
    const Outcome help = Inspect("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--json", "--recognize", "--query", "--no-layers", "--component-files", "--ref-file-info",
          "--attribute", "--want", "--filter", "--snapshot", "--dispose"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

TEST(ProeInspect, DisposeShowsThatLoadAnswersNothing) {
    const Outcome o = Inspect("--json --dispose " + Quote(kSample));
    ASSERT_EQ(o.status, 0);
    const auto j = nlohmann::json::parse(o.out);
    // An empty list would let the loop below pass without having checked a single object.
    ASSERT_FALSE(j.at("objects").empty());
    // The flag is wanted on each object, the root file included, so nothing can still be loaded by
    // its id after disposal.
    for (const auto& object : j.at("objects"))
        EXPECT_EQ(object.at("goneAfterDispose"), true);
}

TEST(ProeInspect, QueryPrintsTheFourAnswers) {
    const Outcome o = Inspect("--query --json " + Quote(kSample));
    ASSERT_EQ(o.status, 0);
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), true);
    EXPECT_EQ(j.at("assembly"), false);
    EXPECT_TRUE(j.at("version").is_string());
    EXPECT_EQ(j.at("unsupported"), false);
}

// A sample and the answer that --query must give about it being an assembly.
struct SampleCase {
    const char* file;
    bool assembly;
};

TEST(ProeInspect, EverySampleOpens) {
    const SampleCase cases[] = {
        {"bracket.prt", false},   {"bolt.prt", false},   {"top.asm", true},
        {"plate.neu", false},     {"shape.g", false},    {"bracket_long.xpr", false},
        {"top_small.xas", true},  {"datums.prt", false}, {"skin.prt", false},
        {"rig.asm", true},        {"arm.asm", true},     {"block.prt", false},
        {"annotated.prt", false}, {"wires.prt", false},  {"welded.asm", true},
    };
    // broken.prt ends in code 4; gappy.asm reports its missing washer.
    std::set<std::string> covered = {"broken.prt", "gappy.asm"};
    // Every sample is run twice, once as a full pass and once as a query, because the two answer
    // different questions and either could fail alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        covered.insert(c.file);
        const std::string path = std::string(ZEF_SAMPLES_DIR) + "/" + c.file;
        Outcome o = Inspect("--json " + Quote(path));
        ASSERT_EQ(o.status, 0) << o.out;
        auto j = nlohmann::json::parse(o.out);
        EXPECT_TRUE(j.at("error").is_null());
        EXPECT_TRUE(j.at("root").is_string());
        // Nothing but "nothing produced" of the file or of an assembly whose
        // parts are not built yet: every component is there.
        for (const auto& e : j.at("events")) {
            // Code 5 is the only event accepted. An unresolved component would be reported with
            // another code and fail here, which is why gappy.asm is not among the cases.
            EXPECT_EQ(e.at("code"), 5);
            EXPECT_TRUE(e.at("file") == path ||
                        e.at("file").get<std::string>().find('/') == std::string::npos)
                << e.at("file");
        }
        o = Inspect("--query --json " + Quote(path));
        ASSERT_EQ(o.status, 0);
        j = nlohmann::json::parse(o.out);
        EXPECT_EQ(j.at("recognized"), true);
        EXPECT_EQ(j.at("assembly"), c.assembly);
        EXPECT_EQ(j.at("unsupported"), false);
    }
    // Compares the folder with the names collected above, so a sample added to it fails this test
    // until it gets a case or is listed as an exception.
    for (const auto& entry : std::filesystem::directory_iterator(ZEF_SAMPLES_DIR))
        EXPECT_EQ(covered.count(entry.path().filename().string()), 1u) << entry.path();
}

// A full pass reports this file as recognized and then fails on its body with code 4. The query
// test above gets "recognized" false for the same file, so the member depends on the mode.
TEST(ProeInspect, BrokenSampleEndsInCode4) {
    const std::string path = std::string(ZEF_SAMPLES_DIR) + "/broken.prt";
    const Outcome o = Inspect("--json " + Quote(path));
    EXPECT_EQ(o.status, 3);
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("recognized"), true);
    EXPECT_EQ(j.at("error").at("exception"), "FileException");
    EXPECT_EQ(j.at("error").at("code"), 4);
    EXPECT_EQ(j.at("error").at("file"), path);
    EXPECT_TRUE(j.at("root").is_null());
}

// A refused file tells why, with the member's JSON pointer and line, below
// the exception in the tree and as error.reason in --json; a refused
// component file tells it on its event.
TEST(ProeInspect, RefusedFilesShowTheirReasonAndPlace) {
    struct Case {
        const char* what;
        std::string description;
        std::string reason;
    };
    // The outer object is level 1 and the array at /comment level 2, so 64 nested arrays reach
    // level 65. The first array too deep is 63 steps further in, which gives the pointer /comment
    // followed by 63 times "/0".
    const std::string deep = std::string(64, '[') + std::string(64, ']');
    std::string deepPointer = "/comment";
    for (int i = 0; i < 63; ++i)
        deepPointer += "/0";
    const Case cases[] = {
        {"a misspelt member", "{\n  \"name\": \"P\",\n  \"lenghtUnit\": 1\n}",
         R"(unknown member "lenghtUnit" at /lenghtUnit (line 4))"},
        {"a wrong type", "{\"bodies\": [\n  {\"id\": 1},\n  {\"id\": \"2\"}\n]}",
         "an integer is expected at /bodies/1/id (line 4)"},
        {"a list of the wrong length",
         "{\"datums\": {\"points\": [{\"id\": 1,\n  \"point\": [1, 2]}]}}",
         "three numbers [x, y, z] are expected at /datums/points/0/point (line 3)"},
        {"nesting beyond 64 levels", "{\"comment\": " + deep + "}",
         "nested deeper than 64 levels at " + deepPointer + " (line 2)"},
        {"a dangling id", "{\"bodies\": [{\"id\": 1}],\n \"layers\": [{\"solid\": 2}]}",
         "no body has this id at /layers/0/solid (line 3)"},
    };
    // Positions in the pointers count from zero: /bodies/1/id is the id of the second body. The
    // dangling case parses well and fails only because the layer names body 2 while the model has
    // just body 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zeftest::ModelDir dir;
        // Header and description are written as one text, so the line numbers in the expected
        // reasons are fixed by what stands here.
        const std::string part = dir.Write("p.prt", "#UGC:2 PART\n" + c.description + "\n");
        const Outcome tree = Inspect(Quote(part));
        EXPECT_EQ(tree.status, 3);
        EXPECT_NE(tree.out.find("code 4 (not readable as a model) file " + part), std::string::npos)
            << tree.out;
        // The line breaks and the indent are part of the search, so the reason must be complete
        // and stand on a line of its own. Under an event it is indented by four blanks instead of
        // two.
        EXPECT_NE(tree.out.find("\n  reason: " + c.reason + "\n"), std::string::npos) << tree.out;

        const Outcome json = Inspect("--json " + Quote(part));
        const auto run = nlohmann::json::parse(json.out);
        EXPECT_EQ(run.at("error").at("reason"), c.reason);

        // The same file as the component of an assembly: reported on its event.
        const std::string top = dir.Write(
            "top.asm", "#UGC:2 ASSEMBLY\n{\"components\": [{\"fileName\": \"p.prt\"}]}\n");
        // A part that cannot be read does not stop the assembly: the fault becomes an event there,
        // with the same code and reason that the exception carried when the part was opened
        // directly.
        const auto assembly = nlohmann::json::parse(Inspect("--json " + Quote(top)).out);
        ASSERT_FALSE(assembly.at("events").empty());
        const auto& event = assembly.at("events").at(0);
        EXPECT_EQ(event.at("code"), 4);
        EXPECT_EQ(event.at("reason"), c.reason);
        EXPECT_NE(Inspect(Quote(top)).out.find("\n    reason: " + c.reason + "\n"),
                  std::string::npos);
    }
    // A file that was read has no reason.
    const auto fine = nlohmann::json::parse(Inspect("--json " + Quote(kSample)).out);
    EXPECT_TRUE(fine.at("error").is_null());
    // Events may be present even for a good file, so each is looked at for a reason instead of
    // expecting an empty list.
    for (const auto& e : fine.at("events"))
        EXPECT_FALSE(e.contains("reason"));
}

} // namespace

namespace {

// The objects of a JSON run by id.
std::map<std::string, nlohmann::json> ObjectsById(const nlohmann::json& run) {
    // Objects refer to each other by id in "children", so this map lets a test follow those
    // references. An id that occurs twice would keep only its last object.
    std::map<std::string, nlohmann::json> objects;
    for (const auto& o : run.at("objects"))
        objects[o.at("id").get<std::string>()] = o;
    return objects;
}

// Follows the ids from the root to the file's only child, the part, and on to the part's only
// child, the body. A child id without an object makes at() throw and so fails the test.
TEST(ProeInspect, PartSampleShowsFilePartAndBody) {
    const Outcome o = Inspect("--json " + Quote(kSample));
    ASSERT_EQ(o.status, 0) << o.out;
    const auto run = nlohmann::json::parse(o.out);
    auto objects = ObjectsById(run);
    const auto& file = objects.at(run.at("root").get<std::string>());
    ASSERT_EQ(file.at("children").size(), 1u);
    const auto& part = objects.at(file.at("children").at(0).get<std::string>());
    EXPECT_EQ(part.at("kind"), "Part");
    EXPECT_EQ(part.at("facts").at("lengthUnit"), 13);
    ASSERT_EQ(part.at("children").size(), 1u);
    const auto& body = objects.at(part.at("children").at(0).get<std::string>());
    EXPECT_EQ(body.at("kind"), "Brep");
    // A solid body's data id is its full object id, parent prefix included. The wire bodies
    // further down have only their local part, such as "41".
    EXPECT_EQ(body.at("facts").at("dataId").at("id"), body.at("id"));
    EXPECT_EQ(body.at("facts").at("dataId").at("sourceTag"), "ZEF_BODY_FROM_PROE");
    EXPECT_EQ(body.at("facts").at("sourceGeometryType"), 2);
    EXPECT_DOUBLE_EQ(body.at("facts").at("angularTolerance").get<double>(), 0.0001);
    // The expected value is 0.000005, the factor 0.1 applied to 0.00005. The macro accepts the
    // last-digit rounding that such a product can bring.
    EXPECT_DOUBLE_EQ(body.at("facts").at("linearTolerance").get<double>(), 0.00005 * 0.1);
    EXPECT_TRUE(body.at("changeKey").is_string());
}

TEST(ProeInspect, BodyKeyFollowsToleranceStyleAndConversion) {
    const zeftest::ModelDir dir;
    // Each variant is written under the same name, w.prt, so that the description is the only
    // thing that can change the key. Answers the key of the first body found.
    auto bodyKey = [&](const std::string& json) {
        const std::string path = dir.WriteModel("w.prt", "#UGC:2 PART", json);
        const Outcome o = Inspect("--json " + Quote(path));
        EXPECT_EQ(o.status, 0) << o.out;
        const auto run = nlohmann::json::parse(o.out);
        for (const auto& object : run.at("objects")) {
            if (object.at("kind") == "Brep")
                return object.at("changeKey").get<std::string>();
        }
        ADD_FAILURE() << "no body in " << o.out;
        return std::string();
    };
    const std::string base = bodyKey(R"({"solidBody": 1, "bodies": [{"id": 1}, {"id": 2}]})");
    // An unchanged description must give the same key again; otherwise the differences checked
    // below would prove nothing.
    EXPECT_EQ(bodyKey(R"({"solidBody": 1, "bodies": [{"id": 1}, {"id": 2}]})"), base);
    // Each variant adds one thing to the base model: an angular tolerance, a conversion that joins
    // bodies 1 and 2, a flag on the body, or a layer with state 2 that holds the solid.
    const char* changed[] = {
        R"({"solidBody": 1, "bodies": [{"id": 1}, {"id": 2}], "tolerances": {"angular": 0.5}})",
        R"({"solidBody": 1, "bodies": [{"id": 1, "conversion": {"bodies": [1, 2]}}, {"id": 2}]})",
        R"({"solidBody": 1, "bodies": [{"id": 1, "flag": true}, {"id": 2}]})",
        R"({"solidBody": 1, "bodies": [{"id": 1}, {"id": 2}],
            "layers": [{"id": 3, "state": 2, "solid": 1}]})",
    };
    for (const char* json : changed) {
        SCOPED_TRACE(json);
        EXPECT_NE(bodyKey(json), base);
    }
}

const std::string kBlock = std::string(ZEF_SAMPLES_DIR) + "/block.prt";

// The body of a part file's pass, as proe-inspect --json shows it.
nlohmann::json BodyOf(const std::string& args) {
    // The options must end in a space, as the quoted path follows them. The first body in document
    // order is taken, which suits files with a single one.
    const Outcome o = Inspect("--json " + args);
    EXPECT_EQ(o.status, 0) << o.out;
    const nlohmann::json run = nlohmann::json::parse(o.out);
    for (const auto& object : run.at("objects")) {
        if (object.at("kind") == "Brep")
            return object;
    }
    // This records the failure without leaving the function, so a null value is returned and the
    // caller's next at() throws.
    ADD_FAILURE() << "no body in " << o.out;
    return nlohmann::json();
}

TEST(ProeInspect, BlockSampleShowsItsTopologyAndIds) {
    // The counts fit together: 36 coedges are two for each of the 18 edges, as in a closed solid.
    // With 12 vertices, 8 faces and 10 loops, 12 - 18 + 8 - (10 - 8) is 0, the Euler-Poincaré
    // value for one shell with one hole through it.
    const std::map<std::string, int> wanted = {
        {"lumps", 1},      {"shells", 1},          {"faces", 8},     {"loops", 10},
        {"coedges", 36},   {"edges", 18},          {"vertices", 12}, {"persistentIds", 26},
        {"faceDeltas", 1}, {"subEntityStyles", 3},
    };
    // With semantic PMI the registration fixes the vertex ids at build time.
    for (const char* options : {"", "--want semantic-pmi --filter WantPMI=yes "}) {
        SCOPED_TRACE(options);
        const nlohmann::json body = BodyOf(options + Quote(kBlock));
        for (const auto& [fact, count] : wanted)
            EXPECT_EQ(body.at("facts").at(fact), count) << fact;
        // The curves add up to the edges, 12 + 4 + 2 = 18, and the surfaces below to the faces, 5
        // + 2 + 1 = 8, so each edge and face is offered with its geometry.
        EXPECT_EQ(body.at("facts").at("curves"),
                  nlohmann::json({{"line", 12}, {"circle", 4}, {"nurbs", 2}}));
        EXPECT_EQ(body.at("facts").at("surfaces"),
                  nlohmann::json({{"plane", 5}, {"cylinder", 2}, {"nurbs", 1}}));
    }
    // The red top face and the grey hole: two styles.
    const Outcome o = Inspect("--json " + Quote(kBlock));
    int styles = 0;
    const nlohmann::json run = nlohmann::json::parse(o.out);
    for (const auto& object : run.at("objects"))
        styles += object.at("kind") == "RenderStyle";
    // The body has three styled sub-entities but the document only two style objects, so equal
    // styles are shared.
    EXPECT_EQ(styles, 2);
}

// The objects of a run by id.
std::map<std::string, nlohmann::json> ObjectsOf(const std::string& path) {
    // Takes a bare path and quotes it here, unlike BodyOf, which takes finished arguments.
    const Outcome o = Inspect("--json " + Quote(path));
    EXPECT_EQ(o.status, 0) << o.out;
    std::map<std::string, nlohmann::json> objects;
    const nlohmann::json run = nlohmann::json::parse(o.out);
    for (const auto& object : run.at("objects"))
        objects[object.at("id")] = object;
    return objects;
}

TEST(ProeInspect, ItemBodySamplesShowTheirBodies) {
    // The wires sample's body item 50: named, read as it is, one red face on
    // a torus of major radius 0, which is offered as a sphere.
    auto objects = ObjectsOf(std::string(ZEF_SAMPLES_DIR) + "/wires.prt");
    // Checked before the lookup, so that a body not offered fails with a count and not with an
    // exception from at().
    ASSERT_EQ(objects.count("wires.prt%7CPart|50"), 1u);
    const nlohmann::json& insert = objects.at("wires.prt%7CPart|50");
    EXPECT_EQ(insert.at("kind"), "Brep");
    EXPECT_EQ(insert.at("name"), "INSERT");
    const nlohmann::json& facts = insert.at("facts");
    EXPECT_EQ(facts.at("versionPersistentId"), "50");
    EXPECT_EQ(facts.at("sourceGeometryType"), 3);
    EXPECT_EQ(facts.at("surfaces"), nlohmann::json({{"sphere", 1}}));
    EXPECT_EQ(facts.at("subEntityStyles"), 1);
    EXPECT_EQ(facts.at("weldment"), false);
    // Being in the object list is not enough; the part must also name the body among its children,
    // or a host walking the tree would not reach it.
    const auto& parts = objects.at("wires.prt|Part").at("children");
    EXPECT_NE(std::find(parts.begin(), parts.end(), "wires.prt%7CPart|50"), parts.end());

    // The welded assembly's own body item 60 beside the placed bolt; the
    // bolt's solid is no weldment's.
    objects = ObjectsOf(std::string(ZEF_SAMPLES_DIR) + "/welded.asm");
    // The map has just been replaced by the second sample's objects, so the references taken above
    // no longer refer to anything. New ones are taken from here on.
    const auto& children = objects.at("welded.asm|Assembly").at("children");
    EXPECT_NE(std::find(children.begin(), children.end(), "welded.asm%7CAssembly|60"),
              children.end());
    EXPECT_NE(std::find(children.begin(), children.end(), "welded.asm%7CAssembly|11"),
              children.end());
    const nlohmann::json& welded = objects.at("welded.asm%7CAssembly|60").at("facts");
    EXPECT_EQ(welded.at("weldment"), true);
    // The weldment's body has a lump but no faces, so it must be offered even though there is
    // nothing to draw.
    EXPECT_EQ(welded.at("faces"), 0);
    EXPECT_EQ(welded.at("lumps"), 1);
    EXPECT_EQ(welded.at("sourceGeometryType"), 3);
    // The solid belongs to the bolt's own part and file and not to the assembly, so the weldment
    // mark of the assembly must not spread to it.
    EXPECT_EQ(objects.at("bolt.prt%7CPart|Solid").at("facts").at("weldment"), false);
}

TEST(ProeInspect, BlockKeyFollowsVertexPositionsLoopOrderAndCurves) {
    std::ifstream in(kBlock);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first line is the header and the rest is the description, which is split off so that
    // variants can be written again under the same header.
    const std::string header = text.substr(0, text.find('\n'));
    const std::string json = text.substr(text.find('\n') + 1);
    const zeftest::ModelDir dir;
    int files = 0;
    // The name stays block.prt because object ids are built from the file name, so a new name
    // could change the key by itself. Separate folders v1, v2 and so on keep the variants apart.
    const auto keyOf = [&](const std::string& description) {
        // Each variant in its own file, under one model name.
        const std::string path =
            dir.WriteModel("v" + std::to_string(++files) + "/block.prt", header, description);
        return BodyOf(Quote(path)).at("changeKey").get<std::string>();
    };
    // Changes the first place where the text occurs. A text that is not found is reported, since
    // the unchanged model would give the base key and the comparison would point at the wrong
    // cause.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        const std::size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? json
                                       : json.substr(0, at) + to + json.substr(at + from.size());
    };
    const std::string base = keyOf(json);
    // The same description from another folder, v2 instead of v1, gives the same key, so the
    // differences below come from the content alone.
    EXPECT_EQ(keyOf(json), base);
    EXPECT_NE(keyOf(replaced(R"("point": [25, 15, 10])", R"("point": [25, 15, 11])")), base)
        << "a vertex moved";
    // The new list is the same ring of edges begun one step later, so the outline does not change.
    // The key must still differ, because it follows the stored order of the loop.
    EXPECT_NE(keyOf(replaced("[24, 23, 22, 21]", "[23, 22, 21, 24]")), base)
        << "a loop's edges reordered";
    EXPECT_NE(keyOf(replaced(R"("type": "arc", "radius": 5)", R"("type": "arc", "radius": 6)")),
              base)
        << "an arc's radius";
    EXPECT_NE(keyOf(replaced(R"("end": [40, 30, 0]})", R"("end": [40, 31, 0]})")), base)
        << "a line's end point";
    EXPECT_NE(
        keyOf(replaced(R"("type": "cylinder", "radius": 5)", R"("type": "cylinder", "radius": 6)")),
        base)
        << "the cylinder's radius changed";
    EXPECT_NE(keyOf(replaced(R"({"origin": [40, 0, 0], "zAxis": [1, 0, 0])",
                             R"({"origin": [41, 0, 0], "zAxis": [1, 0, 0])")),
              base)
        << "a plane's frame moved";
}

} // namespace

namespace {

// Annotations in a model file: every member read (the pass finishes), a
// fault in any annotation object refuses the file.
TEST(ProeInspect, AnnotationMembersOpenAndTheirFaultsEndInCode4) {
    const zeftest::ModelDir dir;
    // Uses null wherever a member or list entry may be empty: names, text lines, paths,
    // directions, planes, datum lists and whole elements. The last annotation shows that a
    // "comment" member is accepted.
    const std::string full = R"({
      "datums": {"planes": [{"id": 20, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1],
                                                "xAxis": [1, 0, 0]}}]},
      "annotations": [
        {"id": 1, "kind": "note", "name": null, "lines": ["A", null],
         "references": [{"type": 8, "entity": -1, "path": null, "position": [1, 2, 3],
                         "direction": null}],
         "plane": {"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0], "xAxis": [1, 0, 0]},
                   "textAngle": 90, "entity": -1, "path": null}},
        {"id": 2, "kind": "dimension", "name": "d1", "references": null, "plane": null},
        {"id": 3, "kind": "gtol",
         "datumRefs": [[{"type": 7, "entity": 20, "modifier": 1}], null, []]},
        {"id": 4, "kind": "other", "comment": "x"}],
      "annotationElements": [null, {"element": false},
        {"type": 1, "sourceId": 1, "excluded": 0, "annotation": 1},
        {"type": 5, "sourceId": -1, "annotation": 2}, {"type": 3, "annotation": 3},
        {"type": 9, "annotation": null}]})";
    const Outcome ok = Inspect("--json " + Quote(dir.Write("ok.prt", "#UGC:2 PART\n" + full)));
    EXPECT_EQ(ok.status, 0) << ok.out;

    // The first five put a member into an object that does not know it: an annotation, a
    // reference, a plane, a datum reference and an element. The sixth element names annotation 3,
    // which is not in the model, and the last model uses the id 3 twice.
    const char* const faults[] = {
        R"({"annotations": [{"id": 1, "size": 2}]})",
        R"({"annotations": [{"id": 1, "references": [{"type": 1, "item": 2}]}]})",
        R"({"annotations": [{"id": 1, "plane": {"normal": [0, 0, 1]}}]})",
        R"({"annotations": [{"id": 1, "kind": "gtol", "datumRefs": [[{"type": 7, "name": "A"}], null, null]}]})",
        R"({"annotationElements": [{"type": 1, "kind": 2}]})",
        R"({"annotationElements": [{"type": 1, "annotation": 3}]})",
        R"({"annotations": [{"id": 3}, {"id": 3}]})",
    };
    for (const char* json : faults) {
        const std::string path = dir.Write("bad.prt", std::string("#UGC:2 PART\n") + json + "\n");
        const Outcome o = Inspect("--json " + Quote(path));
        EXPECT_EQ(o.status, 3) << json;
        const auto j = nlohmann::json::parse(o.out, nullptr, false);
        // Without a parsed object the lookups below would throw before the faulty text could be
        // reported, so the test stops here and shows it.
        ASSERT_TRUE(j.is_object()) << json;
        EXPECT_EQ(j.at("error").at("code"), 4) << json;
    }
}

TEST(ProeInspect, WireBodySamplesShowTheirWires) {
    // The wires sample's datum curves: one wire body per curve, the
    // composite 42 as its three members, each a wire of one coedge and edge
    // without faces.
    const std::string wires = std::string(ZEF_SAMPLES_DIR) + "/wires.prt";
    auto objects = ObjectsOf(wires);
    // Sums the curve kinds over all wires, so that the mix can be checked once after the loop.
    std::map<std::string, std::int64_t> curves;
    // The first member of the composite keeps the plain number 42 and the others get a suffix
    // counted from 1, so three members give 42, 42_1 and 42_2.
    for (const char* local : {"41", "42", "42_1", "42_2", "43", "44"}) {
        SCOPED_TRACE(local);
        const std::string id = std::string("wires.prt%7CPart|") + local;
        ASSERT_EQ(objects.count(id), 1u);
        const nlohmann::json& wire = objects.at(id);
        EXPECT_EQ(wire.at("kind"), "Brep");
        const nlohmann::json& facts = wire.at("facts");
        EXPECT_EQ(facts.at("sourceGeometryType"), 5);
        EXPECT_EQ(facts.at("dataId"),
                  nlohmann::json({{"id", local}, {"sourceTag", "ZEF_WIRE_BODY_FROM_PROE"}}));
        // A wire is one edge with its coedge inside a lump and a shell. The zero for vertices
        // below is expected: the edge is offered without end vertices.
        for (const char* count : {"lumps", "shells", "wires", "coedges", "edges"})
            EXPECT_EQ(facts.at(count), 1) << count;
        for (const char* count : {"faces", "loops", "vertices"})
            EXPECT_EQ(facts.at(count), 0) << count;
        // Only curve 43 has a style, and in the next line only curve 44 is hidden, so the loop
        // also shows that neither property reaches the other wires.
        EXPECT_EQ(facts.at("styles").size(), std::string(local) == "43" ? 1u : 0u);
        EXPECT_EQ(facts.at("visible"), std::string(local) != "44");
        for (const auto& [kind, n] : facts.at("curves").items())
            curves[kind] += n.get<std::int64_t>();
        const auto& children = objects.at("wires.prt|Part").at("children");
        EXPECT_NE(std::find(children.begin(), children.end(), id), children.end());
    }
    // Four lines and two circles make six, one curve for each of the six wires.
    EXPECT_EQ(curves, (std::map<std::string, std::int64_t>{{"line", 4}, {"circle", 2}}));
    // Three members end at the suffix 2, so a 42_3 would be a member too many.
    EXPECT_EQ(objects.count("wires.prt%7CPart|42_3"), 0u);

    // The hidden curve is left out when hidden wire bodies are not wanted.
    const Outcome o = Inspect("--json --filter WantHiddenWireBodies=no " + Quote(wires));
    EXPECT_EQ(o.status, 0) << o.out;
    const nlohmann::json run = nlohmann::json::parse(o.out);
    bool hidden = false, shown = false;
    for (const auto& object : run.at("objects")) {
        // The flags gather over all objects with |=, so a match is kept whatever comes after it.
        // Curve 41 is looked for too, because a filter that dropped every wire would also remove
        // the hidden one.
        hidden |= object.at("id") == "wires.prt%7CPart|44";
        shown |= object.at("id") == "wires.prt%7CPart|41";
    }
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(shown);

    // The welded assembly's datum line among its children.
    objects = ObjectsOf(std::string(ZEF_SAMPLES_DIR) + "/welded.asm");
    // The datum line is a child of the assembly itself and not of a placed part, so the assembly's
    // id is the prefix of its own.
    const auto& children = objects.at("welded.asm|Assembly").at("children");
    EXPECT_NE(std::find(children.begin(), children.end(), "welded.asm%7CAssembly|61"),
              children.end());
    EXPECT_EQ(objects.at("welded.asm%7CAssembly|61").at("facts").at("curves"),
              nlohmann::json({{"line", 1}}));
}

} // namespace
