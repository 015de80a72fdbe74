// The styles of a body's faces: each coloured face's style under its number,
// one style object per appearance, the source item's colour for a converted
// face, and what the edges between them answer.
#include "brep/body_data.h"
#include "document/body_builders.h"
#include "document/style.h"
#include "support/pass_fixture.h"
#include "zef/geometry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using ZEF::UTF8String;

// Returns a member without the item's own braces, so the caller splices it in after "id" and
// closes the item itself. Colour("[1, 0, 0]") gives "attributes": {"1": [{"type": "color",
// "color": [1, 0, 0]}]}.
std::string Colour(const char* rgb) {
    return std::string(R"("attributes": {"1": [{"type": "color", "color": )") + rgb + "}]}";
}

// The body's styles by sub-entity id; empty without a styles map.
std::map<std::string, std::vector<std::string>> StylesOf(const GrBodyData& body) {
    std::map<std::string, std::vector<std::string>> out;
    const ZEF::SubEntityToStylesMap* map = body.StylesMap();
    // The null test sits in the loop condition, so a body without a map gives the same empty
    // result as a map without entries. A caller who must tell them apart has to ask StylesMap()
    // itself.
    for (std::int64_t i = 0; map && i < map->SubEntityCount(); ++i) {
        const ZEF::IdSet styles = map->Styles(map->SubEntityId(i));
        out[map->SubEntityId(i)] = std::vector<std::string>(styles.begin(), styles.end());
    }
    return out;
}

class SubEntityStyles : public zeftest::PassFixture {};

TEST_F(SubEntityStyles, EachColouredFaceCarriesTheStyleOfItsColour) {
    const std::string red = Colour("[1, 0, 0]"), grey = Colour("[0.5, 0.5, 0.5]");
    struct Case {
        const char* name;
        std::string faces;
        // The indexes have to count up from 0 in the order of the string keys, because the loop
        // below takes an index equal to the number of styles seen so far as a new style.
        std::map<std::string, int> styleOfFace; // face key -> index of its distinct style
        std::size_t styleObjects;
        bool map;
    };
    // For the negative number, -4 in 32 bits unsigned is 4294967296 - 4 = 4294967292, which is the
    // key expected.
    const Case cases[] = {
        {"two faces of one colour share a style",
         R"({"id": 3, )" + red + R"(}, {"id": 4, )" + red + "}",
         {{"3", 0}, {"4", 0}},
         1,
         true},
        {"two colours",
         R"({"id": 3, )" + red + R"(}, {"id": 4, )" + grey + "}",
         {{"3", 0}, {"4", 1}},
         2,
         true},
        {"a face without colour has no entry",
         R"({"id": 3, )" + red + R"(}, {"id": 4})",
         {{"3", 0}},
         1,
         true},
        {"a negative number is keyed as 32 bits unsigned",
         R"({"id": -4, )" + red + "}",
         {{"4294967292", 0}},
         1,
         true},
        {"no colours, no map", R"({"id": 3}, {"id": 4})", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts expected below are per case, so styles of one case must not reach the next.
        ResetToolkit();
        ASSERT_TRUE(Begin(R"({"solidBody": 1, "bodies": [{"id": 1, "flag": true, "faces": [)" +
                          c.faces + "]}]}"));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->StylesMap() != nullptr, c.map);
        const auto styles = StylesOf(*body);
        // Equal sizes together with the lookup of the listed faces rule out entries for other
        // faces, such as the uncoloured face 4.
        EXPECT_EQ(styles.size(), c.styleOfFace.size());
        std::vector<std::string> distinct;
        for (const auto& [face, index] : c.styleOfFace) {
            ASSERT_EQ(styles.count(face), 1u) << face;
            ASSERT_EQ(styles.at(face).size(), 1u);
            const std::string& style = styles.at(face)[0];
            // With red on 3 and grey on 4, index 0 meets an empty list and adds red, then index 1
            // meets a list of one and adds grey. When both are red, face 4 has index 0 against a
            // list of one, so nothing is added and its style must equal face 3's.
            if (static_cast<std::size_t>(index) == distinct.size())
                distinct.push_back(style);
            EXPECT_EQ(style, distinct.at(static_cast<std::size_t>(index)));
            EXPECT_NE(Find<ZEF::PROEStyle>(style), nullptr)
                << "the style object is in the collector";
        }
        EXPECT_EQ(distinct.size(), c.styleObjects);
        EXPECT_EQ(Pass().StyleIds().Size(), c.styleObjects);
        End();
    }
}

TEST_F(SubEntityStyles, AConvertedFaceTakesItsSourceItemsColour) {
    // Face 7 of the converted body came from face item 3 (red); face 8 is its
    // own source and has no colour of its own, though face item 8 is grey.
    ASSERT_TRUE(Begin(R"({"solidBody": 1, "bodies": [
        {"id": 1, "conversion": {"bodies": [2], "correspondences": [{"face": 7, "sourceIds": [3]}]}},
        {"id": 2, "faces": [{"id": 7}, {"id": 8}]}],
        "faceItems": [{"id": 3, )" +
                      Colour("[1, 0, 0]") + R"(}, {"id": 8, )" + Colour("[0.5, 0.5, 0.5]") +
                      "}]}"));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    const auto styles = StylesOf(*body);
    ASSERT_EQ(styles.count("7"), 1u);
    // The style id is expected to start with the colour's first component in six decimals, so
    // eight characters are enough to tell red from grey.
    EXPECT_EQ(styles.at("7").at(0).substr(0, 8), "1.000000");
    // Face 8 is not in the map of correspondences: its source is the model's
    // face item 8.
    ASSERT_EQ(styles.count("8"), 1u);
    EXPECT_EQ(styles.at("8").at(0).substr(0, 8), "0.500000");
}

TEST_F(SubEntityStyles, AnIdOfAnotherObjectGivesNoStyle) {
    ASSERT_TRUE(Begin(R"({"faceItems": [{"id": 3, )" + Colour("[1, 0, 0]") + "}]}"));
    const xrchandle<KItem> face = Model()->GetFaceItemById(3);
    UTF8String id;
    // The id is made from the face's own colour attribute, so that the object added below occupies
    // the very id this face's style would have.
    ZEF::PROEUtil::MakeStyleId(ZEF::PROEUtil::FindColorAttribute(face), id);
    // Something that is no style already stands under the style's id.
    class Other : public ZEF::IObject {
    public:
        explicit Other(UTF8String id) : id_(std::move(id)) {}
        UTF8String Id() const override { return id_; }
        ZEF::UTF16String Name() const override { return {}; }

    private:
        UTF8String id_;
    };
    Collector().AddObject(new Other(id));
    ZEF::SubEntityToStylesMap map;
    // True although the map stays empty: the result does not say that a style was entered. A null
    // face gives false.
    EXPECT_TRUE(ZEF::PROEUtil::RegisterSubEntityStyle(Pass(), face, 3, map));
    EXPECT_EQ(map.SubEntityCount(), 0);
    EXPECT_FALSE(ZEF::PROEUtil::RegisterSubEntityStyle(Pass(), xrchandle<KItem>(), 3, map));
}

TEST_F(SubEntityStyles, EdgesBetweenFacesOfOtherStylesAreNotMergeable) {
    // The block sample: the top face red, the hole's two halves grey.
    std::ifstream in(std::string(ZEF_SAMPLES_DIR) + "/block.prt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Begin gets the sample without its first line. Were there no newline, npos + 1 would wrap to
    // 0 and the whole text would be passed.
    ASSERT_TRUE(Begin(text.substr(text.find('\n') + 1)));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(StylesOf(*body).size(), 3u);
    std::map<int, bool> nonMergeable;
    ZEF::ILumpData* lump = nullptr;
    ZEF::IShellData* shell = nullptr;
    ASSERT_EQ(body->Lump(0, lump), ZEF::kDataSuccess);
    ASSERT_EQ(lump->Shell(0, shell), ZEF::kDataSuccess);
    for (int f = 0; f < 8; ++f) {
        ZEF::IFaceData* face = nullptr;
        ZEF::ILoopData* loop = nullptr;
        ASSERT_EQ(shell->Face(f, face), ZEF::kDataSuccess);
        for (int l = 0; face->Loop(l, loop) == ZEF::kDataSuccess; ++l) {
            ZEF::ICoEdgeData* coedge = nullptr;
            for (int c = 0; loop->CoEdge(c, coedge) == ZEF::kDataSuccess; ++c) {
                ZEF::IEdgeData* edge = nullptr;
                ASSERT_EQ(coedge->Edge(edge), ZEF::kDataSuccess);
                // An edge met again through another coedge writes to the same key, so the size
                // checked below counts distinct edges, not coedges.
                nonMergeable[edge->EdgeId()] = edge->SetNonMergeable();
            }
        }
    }
    EXPECT_EQ(nonMergeable.size(), 18u);
    // The five edges show the rule: an edge is mergeable where its two faces share a style or both
    // have none. A styled face beside an unstyled one counts as a difference.
    EXPECT_TRUE(nonMergeable.at(33)) << "red top and grey wall";
    EXPECT_TRUE(nonMergeable.at(25)) << "red top and the front, which has no style";
    EXPECT_FALSE(nonMergeable.at(37)) << "the two grey halves";
    EXPECT_FALSE(nonMergeable.at(21)) << "bottom and front, neither styled";
    EXPECT_TRUE(nonMergeable.at(35)) << "the unstyled bottom and a grey half";
}

} // namespace
