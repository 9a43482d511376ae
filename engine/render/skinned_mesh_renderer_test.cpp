/*
 * Checks data that renderers carry without drawing: per-renderer material copies, bone handles
 * that outlive their objects, and the measured size of a text mesh.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/render/text_mesh.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

TEST(RenderDataTest, ARenderersOwnMaterialsAreInstancesOfItsSharedOnes) {
  World world;
  auto& renderer = world.CreateObject("Bust").AddComponent<SkinnedMeshRenderer>();
  auto mark = std::make_shared<Material>("MARK_tp");
  auto skin = std::make_shared<Material>("Skin");
  renderer.SetSharedMaterials({mark, skin});
  EXPECT_EQ(renderer.SharedMaterial(), mark);
  EXPECT_EQ(renderer.shadowCastingMode, ShadowCastingMode::On);

  const auto& own = renderer.Materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]->Name(), "MARK_tp (Instance)");
  EXPECT_EQ(own[1]->Name(), "Skin (Instance)");
  // Materials fills its list only when it is empty, so edits to a copy survive later calls until
  // the shared materials are set again.
  EXPECT_EQ(renderer.Materials()[0], own[0]);  // made once
  auto logo = std::make_shared<Texture>("0.png", 8, 8);
  // Set by id and read back by name: both reach the same entry, because the name is turned into
  // that id.
  own[0]->SetTexture(Shader::PropertyToID("_MainTex"), logo);
  EXPECT_EQ(own[0]->GetTexture("_MainTex"), logo);
  EXPECT_EQ(mark->GetTexture("_MainTex"), nullptr);  // the shared material is untouched

  auto& bone = world.CreateObject("b_C_Spine");
  // A null bone is accepted and keeps its slot, so the indices still match the mesh's bone order.
  renderer.SetBones({&bone.transform(), nullptr});
  renderer.SetRootBone(&bone.transform());
  EXPECT_EQ(renderer.Bones()[0], &bone.transform());
  EXPECT_EQ(renderer.RootBone(), &bone.transform());
  // The renderer holds weak handles to the bone's object, so after this both lookups give null
  // instead of a dangling pointer.
  world.DestroyImmediate(bone);
  EXPECT_EQ(renderer.Bones()[0], nullptr);
  EXPECT_EQ(renderer.RootBone(), nullptr);
}

TEST(RenderDataTest, ATextMeshMeasuresUtf16UnitsAndShowsMarkupAsWritten) {
  World world;
  auto& text = world.CreateObject("Caption").AddComponent<TextMesh>();
  struct Case {
    const char* text;
    float width;
    float height;
  };
  for (const Case& c : {Case{"", 0, 0.2f}, Case{"Mika", 0.4f, 0.2f},
                        Case{"\xE3\x81\x82\xF0\x9F\x98\x80", 0.3f, 0.2f},  // a kana, an emoji pair
                        Case{"ab\nabcd", 0.4f, 0.4f}, Case{"<b>x</b>", 0.8f, 0.2f}}) {
    text.SetText(c.text);
    EXPECT_EQ(text.text(), c.text);
    EXPECT_FLOAT_EQ(text.PreferredWidth(), c.width) << c.text;
    EXPECT_FLOAT_EQ(text.PreferredHeight(), c.height) << c.text;
  }
}

}  // namespace
}  // namespace Zuq::Engine
