/*
 * Checks the KIVO registry of pictures and objects. AddGraphics numbers each picture, keeps it in
 * insertion order and files it in graphicsByName and graphicsByNumber. Each picture's sprite holds
 * an engine reference until its registry is destroyed. RemoveObject and RemoveAllObjects treat the
 * nine object lists differently: some drop the entry, some keep it with its object nulled, and
 * some skip removal when reducedRemoval is set. The two record-list types own the records filed in
 * them. Each test gets a fresh FakeEngine and KIVO from the fixture.
 */
#include "registry/KIVO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawing/gfxSprite.h"
#include "tests/kit/FakeEngine.h"

namespace {

class KivoTest : public ::testing::Test {
protected:
    // Declared before kivo, so the fake is constructed first and destroyed last, and outlives the
    // registry in every test.
    FakeEngine fake;
    KIVO kivo;
};

TEST_F(KivoTest, StartsEmptyWithFieldsAtRest)
{
    EXPECT_EQ(kivo.GraphicsCount(), 0);
    EXPECT_EQ(kivo.GetGraphics(0), nullptr);
    EXPECT_EQ(kivo.lastNumber, 0);
    EXPECT_EQ(kivo.objectCounter, 0);
    EXPECT_EQ(kivo.originX, 0.0f);
    EXPECT_EQ(kivo.originY, 0.0f);
    EXPECT_FALSE(kivo.reducedRemoval);
    for (int list = 1; list <= 9; ++list) {
        // Lists 1 and 7 start unsorted and the other seven sorted. All nine accept duplicate keys
        // and compare keys case-sensitively.
        bool unsorted = list == 1 || list == 7;
        EXPECT_EQ(kivo.objectLists[list - 1].Sorted(), !unsorted) << list;
        EXPECT_TRUE(kivo.objectLists[list - 1].Duplicates()) << list;
        EXPECT_TRUE(kivo.objectLists[list - 1].CaseSensitive()) << list;
    }
}

TEST_F(KivoTest, PicturesAddedWithZeroAreNumberedInOrderAndFetchedByPosition)
{
    // Number 0 asks for the next free number, so three additions get 1, 2 and 3. GetGraphics takes
    // a zero-based position and gives null for -1 or for any position past the end.
    KIVO_GRAPHICS* a = kivo.AddGraphics("a.png", 0, 0, 0, 10, 10, 0, 0, 0);
    KIVO_GRAPHICS* b = kivo.AddGraphics("b.png", 0, 0, 0, 10, 10, 0, 0, 0);
    KIVO_GRAPHICS* c = kivo.AddGraphics("c.png", 0, 0, 0, 10, 10, 0, 0, 0);
    EXPECT_EQ(kivo.GraphicsCount(), 3);
    EXPECT_EQ(kivo.GetGraphics(0), a);
    EXPECT_EQ(kivo.GetGraphics(1), b);
    EXPECT_EQ(kivo.GetGraphics(2), c);
    EXPECT_EQ(kivo.GetGraphics(3), nullptr);
    EXPECT_EQ(kivo.GetGraphics(-1), nullptr);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(c->number, 3);
    // graphicsByNumber is keyed by the number as a decimal string, so position 2 holds "3" for c.
    EXPECT_EQ(kivo.graphicsByNumber.GetKey(2), "3");
    EXPECT_EQ(kivo.graphicsByName.GetObject(1), b);
    EXPECT_EQ(a->name, "a.png");
    EXPECT_EQ(a->owner, &kivo);
}

TEST_F(KivoTest, RequestedNumbersAreKeptUnlessTaken)
{
    struct Step {
        int32_t asked;
        int32_t given;
        int32_t lastAfter;
    };
    // Traced: 7 is free and kept; 0 gets lastNumber + 1 = 8; 7 is now taken, so it gets 9; 5 is
    // free and kept, but lastNumber stays 9 because it tracks the largest; -3 is treated like 0
    // and gets 10; 5 is taken again, so it gets 11.
    const Step steps[] = {{7, 7, 7}, {0, 8, 8}, {7, 9, 9}, {5, 5, 9}, {-3, 10, 10}, {5, 11, 11}};
    for (const Step& step : steps) {
        KIVO_GRAPHICS* g = kivo.AddGraphics("p", 0, 0, 0, 1, 1, 0, 0, step.asked);
        EXPECT_EQ(g->number, step.given) << "asked " << step.asked;
        EXPECT_EQ(kivo.lastNumber, step.lastAfter) << "asked " << step.asked;
    }
    // The number index stays position-aligned with the pictures, even though numbers arrive out of
    // order (5 after 9).
    for (int i = 0; i < kivo.GraphicsCount(); ++i)
        EXPECT_EQ(kivo.graphicsByNumber.GetKey(i), std::to_string(kivo.GetGraphics(i)->number));
}

TEST_F(KivoTest, NumbersStayUniqueAfterTheLargestNumber)
{
    // Once lastNumber is the largest int32_t, asking for 0 or for the taken largest must not wrap.
    // Here it gives 2 and then 3, the smallest numbers still free beside 1.
    const int32_t largest = std::numeric_limits<int32_t>::max();
    kivo.AddGraphics("one", 0, 0, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(kivo.AddGraphics("top", 0, 0, 0, 1, 1, 0, 0, largest)->number, largest);
    EXPECT_EQ(kivo.AddGraphics("next", 0, 0, 0, 1, 1, 0, 0, 0)->number, 2);
    EXPECT_EQ(kivo.AddGraphics("again", 0, 0, 0, 1, 1, 0, 0, largest)->number, 3);
    EXPECT_EQ(kivo.lastNumber, largest);
}

TEST_F(KivoTest, DuplicateNamesGetTheirOwnEntries)
{
    KIVO_GRAPHICS* first = kivo.AddGraphics("same.png", 0, 0, 0, 1, 1, 0, 0, 0);
    KIVO_GRAPHICS* second = kivo.AddGraphics("same.png", 0, 0, 0, 1, 1, 0, 0, 0);
    // One name added twice yields two distinct entries, both filed under the name in insertion
    // order.
    ASSERT_NE(first, second);
    EXPECT_EQ(kivo.graphicsByName.Count(), 2);
    EXPECT_EQ(kivo.graphicsByName.GetObject(0), first);
    EXPECT_EQ(kivo.graphicsByName.GetObject(1), second);
    EXPECT_EQ(kivo.GetGraphics(1), second);
}

TEST_F(KivoTest, MinimumSizeWidensTheEntryButNotItsSprite)
{
    struct Case {
        float width, height, minWidth, minHeight;
        float expectWidth, expectHeight;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each axis of the entry takes the larger of size and minimum: 10 x 20 with minimum 30 x 5
    // becomes 30 x 20. A NaN minimum compares false and leaves the size as given. The sprite
    // always keeps the size passed in.
    const Case cases[] = {
        {10, 20, 0, 0, 10, 20},
        {10, 20, 30, 5, 30, 20},
        {10, 20, 5, 40, 10, 40},
        {10, 20, nan, nan, 10, 20},
    };
    for (const Case& c : cases) {
        KIVO_GRAPHICS* g = kivo.AddGraphics("p", 0, 0, 0, c.width, c.height, c.minWidth, c.minHeight, 0);
        EXPECT_EQ(g->width, c.expectWidth);
        EXPECT_EQ(g->height, c.expectHeight);
        EXPECT_EQ(g->sprite->width, c.width);
        EXPECT_EQ(g->sprite->height, c.height);
    }
}

TEST_F(KivoTest, PictureSpriteCoversTheRectangleOfItsTexture)
{
    const HTEXTURE texture = 99;
    // The sprite's texture coordinates divide the picture rectangle (8, 4, 16 x 8) by the 64 x 32
    // of this texture entry: u starts at 8/64, and the v of vertex 2 is (4 + 8)/32 = 12/32.
    fake.textures[texture] = {"pic.png", 40, 20, 64, 32, true, false};
    KIVO_GRAPHICS* g = kivo.AddGraphics("pic.png", texture, 8, 4, 16, 8, 0, 0, 0);
    EXPECT_EQ(g->sprite->GetTexture(), texture);
    EXPECT_EQ(g->sprite->quad.blend, BLEND_ALPHA);
    EXPECT_FLOAT_EQ(g->sprite->quad.v[0].tx, 8.0f / 64);
    EXPECT_FLOAT_EQ(g->sprite->quad.v[2].ty, 12.0f / 32);
    // Every vertex colour is opaque white, so the sprite's colour comes only from its texture.
    for (const gfxVertex& v : g->sprite->quad.v)
        EXPECT_EQ(v.col, 0xFFFFFFFFu);
    EXPECT_EQ(g->collisionCircles.items.Count(), 0);
    EXPECT_EQ(g->nodePoints.items.Count(), 0);
}

TEST_F(KivoTest, EveryPictureSpriteHoldsAnEngineReferenceUntilTheRegistryGoes)
{
    // Counted against the value before the block, so only the two sprites added inside matter;
    // destroying the inner registry must give both references back.
    int before = fake.RefCount();
    {
        KIVO other;
        other.AddGraphics("a", 0, 0, 0, 1, 1, 0, 0, 0);
        other.AddGraphics("b", 0, 0, 0, 1, 1, 0, 0, 0);
        EXPECT_EQ(fake.RefCount(), before + 2);
    }
    EXPECT_EQ(fake.RefCount(), before);
}

TEST_F(KivoTest, RemoveAllObjectsLeavesPicturesAndOrigin)
{
    // RemoveAllObjects resets only objectCounter; pictures, lastNumber and the origin survive it.
    KIVO_GRAPHICS* g = kivo.AddGraphics("a", 0, 0, 0, 1, 1, 0, 0, 4);
    kivo.originX = 12.5f;
    kivo.originY = -3.0f;
    kivo.objectCounter = 17;
    kivo.RemoveAllObjects(false);
    EXPECT_EQ(kivo.objectCounter, 0);
    EXPECT_EQ(kivo.GraphicsCount(), 1);
    EXPECT_EQ(kivo.GetGraphics(0), g);
    EXPECT_EQ(kivo.lastNumber, 4);
    EXPECT_EQ(kivo.originX, 12.5f);
    EXPECT_EQ(kivo.originY, -3.0f);
}

// Files one object in the given lists (1..9) under the key "k".
void File(KIVO& kivo, KIVO_OBJECT* object, std::initializer_list<int> lists)
{
    // List n lives at objectLists[n - 1]; naming a list twice files the object in it twice.
    for (int list : lists)
        kivo.objectLists[list - 1].Add("k", object);
}

TEST_F(KivoTest, RemoveObjectDeletesClearsOrSkipsPerList)
{
    for (bool reduced : {false, true}) {
        // A fresh registry on each pass, so removals from the first pass cannot affect the second.
        KIVO scene;
        scene.reducedRemoval = reduced;
        KIVO_OBJECT object, other;
        File(scene, &other, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        File(scene, &object, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // true keeps the object alive, which both stack objects here require.
        scene.RemoveObject(&object, true);
        for (int list = 1; list <= 9; ++list) {
            const auto& l = scene.objectLists[list - 1];
            // Lists 1 to 3 always drop the entry. Lists 4 to 6 drop it unless reducedRemoval is
            // set. Lists 7 to 9 keep the entry.
            bool kept = list >= 7 || (reduced && list >= 4);
            EXPECT_EQ(l.Count(), kept ? 2 : 1) << "list " << list << " reduced " << reduced;
            EXPECT_EQ(l.IndexOfObject(&other), 0) << "list " << list;
            // In lists 7 to 9 the kept entry has its object nulled, so the object is no longer
            // found there. In lists 4 to 6 under reducedRemoval it stays at index 1.
            int expected = (kept && list < 7) ? 1 : -1;
            EXPECT_EQ(l.IndexOfObject(&object), expected) << "list " << list << " reduced " << reduced;
            if (list >= 7) {
                EXPECT_EQ(l.GetObject(1), nullptr);
            }
        }
    }
}

TEST_F(KivoTest, RemoveObjectNotInListOneChangesNothing)
{
    KIVO_OBJECT object;
    File(kivo, &object, {2, 7});
    // Removal starts from list 1, so an object missing from it leaves lists 2 and 7 untouched,
    // even with false on a stack object. A null object is ignored the same way.
    kivo.RemoveObject(&object, false);
    kivo.RemoveObject(nullptr, false);
    EXPECT_EQ(kivo.objectLists[1].GetObject(0), &object);
    EXPECT_EQ(kivo.objectLists[6].GetObject(0), &object);
}

TEST_F(KivoTest, RemoveAllObjectsDestroysEachObjectOnce)
{
    // Filed twice in list 1 and once in list 3: destroyed exactly once (ASan sees a
    // second delete), and nothing of it is left in the deleting lists.
    auto* object = new KIVO_OBJECT{"twice"};
    auto* single = new KIVO_OBJECT{"once"};
    File(kivo, object, {1, 1, 3});
    File(kivo, single, {1, 7});
    // A null entry in list 1 must be passed over, not deleted.
    kivo.objectLists[0].Add("empty", nullptr);
    kivo.RemoveAllObjects(false);
    EXPECT_EQ(kivo.objectLists[0].Count(), 0);
    EXPECT_EQ(kivo.objectLists[2].Count(), 0);
    // List 7 keeps the entry of single but nulls its object, the same rule as RemoveObject.
    EXPECT_EQ(kivo.objectLists[6].Count(), 1);
    EXPECT_EQ(kivo.objectLists[6].GetObject(0), nullptr);
}

TEST_F(KivoTest, RemoveAllObjectsKeepingLeavesObjectsAlive)
{
    KIVO_OBJECT a, b;
    File(kivo, &a, {1, 2});
    File(kivo, &b, {1});
    // true empties the lists without destroying anything, which the stack objects require.
    kivo.RemoveAllObjects(true);
    EXPECT_EQ(kivo.objectLists[0].Count(), 0);
    EXPECT_EQ(kivo.objectLists[1].Count(), 0);
}

template <typename List> void CheckOwnedRecordList()
{
    List list;
    // The test allocates the records; the list takes ownership of them.
    list.items.Add("a", new typename List::Record{});
    list.items.Add("b", new typename List::Record{});
    list.items.Add("c", new typename List::Record{});
    // Positions 3 and -1 lie outside 0..2 and are ignored.
    list.DeleteAt(3);
    list.DeleteAt(-1);
    EXPECT_EQ(list.items.Count(), 3);
    list.DeleteAt(1);
    EXPECT_EQ(list.items.Count(), 2);
    // Deleting position 1 removes "b", so "c" moves up to 1. Find then matches "C" with no regard
    // to case.
    EXPECT_EQ(list.items.GetKey(1), "c");
    EXPECT_EQ(list.items.Find("C"), 1);
    list.Clear();
    EXPECT_EQ(list.items.Count(), 0);
    // Records still listed at destruction are freed by the list (ASan checks the leak).
    list.items.Add("d", new typename List::Record{});
}

TEST(KivoRecordLists, NodePointsAndCollisionCirclesOwnTheirRecords)
{
    CheckOwnedRecordList<KIVO_NODEPOINT>();
    CheckOwnedRecordList<KIVO_COLLISIONCIRCLE>();
}

} // namespace
