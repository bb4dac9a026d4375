/*
 * Posts messages on the game-wide bus and records which listeners hear them and in what order.
 * Delivery is synchronous, so results are checked right after each post without stepping the
 * world. The tests cover the cases where the listener list or the listeners change: duplicates,
 * posts from inside a handler, listeners added in mid-delivery and a bound object that has been
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/ui/UIMessageProcess.h"
#include "tests/support/FreshGame.h"

namespace {

class UIMessageProcessTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so tests can use the bus
    // without a null check.
    void SetUp() override {
        bus = UIMessageProcess::GetOrCreate();
        ASSERT_NE(bus, nullptr);
    }
    FreshGame fresh;
    UIMessageProcess* bus = nullptr;
    std::vector<std::string> heard;
};

// A component whose member function serves as a listener. It writes to a list it does not own, so
// heard must be set before the first message arrives.
struct Screen : engine::Component {
    std::vector<std::string>* heard = nullptr;
    void ProcessMessage(const UIMessage& m) { heard->push_back("screen " + std::to_string(m.param1)); }
};

TEST_F(UIMessageProcessTest, PostingWithNoListenersDoesNothing) {
    bus->ProcessMessage(UIMessage(UIMessageDefine::RefreshChest));
    EXPECT_TRUE(bus->listenerList.empty());
    // The bus survives scene loads and is the same object every time.
    EXPECT_EQ(UIMessageProcess::instance(), bus);
    EXPECT_EQ(bus->node().scene(), &engine::World::Get().PersistentScene());
}

TEST_F(UIMessageProcessTest, EveryListenerHearsTheSameMessageInOrderAndDuplicatesTwice) {
    // Addresses are kept rather than copies, to prove that listeners receive the poster's own
    // message object.
    const UIMessage* seen[3] = {};
    OnMessage first = [&](const UIMessage& m) { seen[0] = &m, heard.push_back("first"); };
    bus->AddListener(first);
    bus->AddListener([&](const UIMessage& m) { seen[1] = &m, heard.push_back("second"); });
    bus->AddListener(first);
    UIMessage msg(UIMessageDefine::StartPlay, 3);
    bus->ProcessMessage(msg);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first"}));
    EXPECT_EQ(seen[0], &msg);
    EXPECT_EQ(seen[1], &msg);
    // Removing takes the first equal entry only.
    heard.clear();
    // The list is first, second, first; dropping the front entry leaves second, first, and the
    // order heard shows which one went.
    bus->RemoveListener(first);
    bus->ProcessMessage(msg);
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "first"}));
}

TEST_F(UIMessageProcessTest, NestedPostsAreDeliveredCompletelyFirst) {
    // A card-shop handler that posts the follow-up message while the first is being delivered.
    bus->AddListener([&](const UIMessage& m) {
        heard.push_back("shop " + std::to_string(static_cast<int>(m.messageID)));
        if (m.messageID == UIMessageDefine::AccuieCardCharacter)
            bus->ProcessMessage(UIMessage(UIMessageDefine::UpgradeCharacterState));
    });
    bus->AddListener([&](const UIMessage& m) {
        heard.push_back("lobby " + std::to_string(static_cast<int>(m.messageID)));
    });
    // The shop posts message 9 while handling 6, and that inner post runs through the whole list
    // before the outer one goes on. The lobby therefore hears 9 before 6, so a listener cannot
    // rely on hearing messages in the order they were first posted.
    bus->ProcessMessage(UIMessage(UIMessageDefine::AccuieCardCharacter, 4, 10, 2));
    EXPECT_EQ(heard, (std::vector<std::string>{"shop 6", "shop 9", "lobby 9", "lobby 6"}));
}

TEST_F(UIMessageProcessTest, AListenerAddedDuringDeliveryHearsThatMessage) {
    // Adding listeners while delivering may move the list's storage; the walk must survive that.
    bus->AddListener([&](const UIMessage&) {
        heard.push_back("opener");
        // The size limit keeps the list from growing without end. In this test it goes from 1 to
        // 11 and then to 21 entries.
        if (bus->listenerList.size() < 40)
            for (int i = 0; i < 10; ++i) bus->AddListener([&](const UIMessage&) { heard.push_back("late"); });
    });
    bus->ProcessMessage(UIMessage(UIMessageDefine::ChangeNickName));
    EXPECT_EQ(heard.size(), 1u + 10u);
    EXPECT_EQ(heard.back(), "late");
    heard.clear();
    bus->ProcessMessage(UIMessage(UIMessageDefine::ChangeNickName));
    EXPECT_EQ(heard.size(), 1u + 10u + 10u);  // the ten from before and ten more added now
}

TEST_F(UIMessageProcessTest, BoundMembersCompareEqualAndSkipDestroyedScreens) {
    engine::Node* node = engine::Node::Create("Lobby");
    auto* screen = node->AddComponent<Screen>();
    screen->heard = &heard;
    bus->AddListener(OnMessage::Bind(screen, &Screen::ProcessMessage));
    bus->ProcessMessage(UIMessage(UIMessageDefine::SelectCharacter, 2));
    EXPECT_EQ(heard, (std::vector<std::string>{"screen 2"}));
    engine::DestroyImmediate(node);
    bus->ProcessMessage(UIMessage(UIMessageDefine::SelectCharacter, 3));  // no crash, nothing heard
    // The count is still one from the first post, so the dead screen added nothing.
    EXPECT_EQ(heard.size(), 1u);
    // This delegate is built anew, so removal has to match on the object and member it is bound
    // to, not on the instance that was added.
    bus->RemoveListener(OnMessage::Bind(screen, &Screen::ProcessMessage));
    EXPECT_TRUE(bus->listenerList.empty());
}

}  // namespace
