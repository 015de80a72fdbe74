// The host stand-in's mesh value types, polygons and the physical material's
// content and key.
#include "zef/physical_material_extension_data.h"
#include "zef/zef_api.h"

#include <gtest/gtest.h>

namespace {

using Material = ZEF::MaterialExtensionData::PhysicalMaterialExtensionData2;

TEST(HostMesh, NormalsOrderExactlyAndLexicographically) {
    // near differs from a by about 1e-15, a few steps of a double close to 1, so an ordering with
    // a tolerance would treat the two as equal.
    const ZEF::Normal a(0, 0, 1), b(0, 1, 0), minusZero(-0.0, 0, 1), near(0, 0, 1 + 1e-15);
    // The first components tie and the second decides, 0 before 1, although a has the larger third
    // component.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < minusZero); // equivalent: neither orders first
    EXPECT_FALSE(minusZero < a);
    EXPECT_TRUE(a < near);
}

TEST(HostMesh, PolygonsCopyTheirIndicesAndAreCountedUntilReleased) {
    // The count covers all live polygons of the process, so the test compares with its starting
    // value instead of with zero.
    const std::int64_t live = ZEF::PolygonFactory::LiveCount();
    ZEF::EditablePolygon* p = ZEF::PolygonFactory::Create(3);
    EXPECT_EQ(ZEF::PolygonFactory::LiveCount(), live + 1);
    EXPECT_EQ(p->VertexIndexArray(), nullptr);
    std::uint32_t indices[3] = {4, 5, 6};
    p->SetVertexIndices(3, indices);
    // Changing the caller's array afterwards must not reach the polygon, which still answers 4
    // below.
    indices[0] = 9;
    EXPECT_EQ(p->IndexCount(), 3u);
    EXPECT_EQ(p->VertexIndexArray()[0], 4u);
    // Count and array start with values that are plainly not the answer, which shows that a
    // polygon without texture indices resets both.
    std::uint32_t count = 7;
    const std::uint32_t* before[1] = {indices};
    const std::uint32_t* const* arrays = before;
    EXPECT_EQ(p->TextureIndexArrays(count, arrays), ZEF::kNotSpecified);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(arrays, nullptr);
    // The array now reads 9, 5, 6, so the 9 found below comes from this call and not from the
    // vertex indices.
    p->SetTextureIndices(3, indices);
    EXPECT_EQ(p->TextureIndexArrays(count, arrays), ZEF::kSpecified);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(arrays[0][0], 9u);
    p->Release();
    EXPECT_EQ(ZEF::PolygonFactory::LiveCount(), live);
}

TEST(HostMaterial, ContentReadsBackWithEscapedTexts) {
    Material m;
    EXPECT_TRUE(m.AsExtensionDataContent().IsEmpty()); // no name, no content
    // The name contains a percent sign, a line break and a colon, characters that the content
    // itself uses for escapes, lines and fields.
    m.SetMaterialName(u"50% steel\nrolled:cold");
    // 0.1 + 0.2 is not the double nearest to 0.3, so it reads back equal only if it is written
    // with enough digits, up to 17.
    m.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty7, {0.1 + 0.2, u"kg%"});
    m.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty0, {-1e300, u""});
    const ZEF::ExtensionDataContent content = m.AsExtensionDataContent();
    Material back;
    ASSERT_TRUE(Material::FromContent(content, back));
    EXPECT_EQ(back.MaterialName(), m.MaterialName());
    EXPECT_EQ(back.Properties(), m.Properties());
    EXPECT_EQ(back.TypeId(), "66A95D96-E267-4B3C-940D-EFC0B536759F");
}

TEST(HostMaterial, ContentThatIsNoMaterialIsRefused) {
    // Each text breaks one thing: no header, another header, no name, a cut-off escape, a property
    // index past 7, a value that is no number, a property with too few fields, and a line without
    // a colon.
    const char* const texts[] = {
        "",
        "Material\nName:x\n",
        "PhysicalMaterial\n",
        "PhysicalMaterial\nName:x%4\n",
        "PhysicalMaterial\nName:x\nProperty:8:1:\n",
        "PhysicalMaterial\nName:x\nProperty:1:one:\n",
        "PhysicalMaterial\nName:x\nProperty:1\n",
        "PhysicalMaterial\nName:x\nOther\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Material out;
        // Refusal must leave the target as it was, so a half-read name or property never reaches
        // the caller.
        out.SetMaterialName(u"untouched");
        EXPECT_FALSE(Material::FromContent(ZEF::ExtensionDataContent(ZEF::UTF8String(text)), out));
        EXPECT_EQ(out.MaterialName(), u"untouched");
    }
}

} // namespace
