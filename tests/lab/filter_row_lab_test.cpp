// The result list's filter row through the window model, against the lab: the kind chosen and the sizes
// typed hide rows without losing them, an action on a row of the narrowed list takes that row's share,
// and with "隐藏失效分享" ticked the timer hides the rows the check finds gone.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "lab_app_fixture.h"
#include "share/liveness_check.h"
#include "share/share_actions.h"

namespace sarvoke {
namespace {

class FilterRow : public LabAppTest {
 protected:
  std::vector<Text> Names() {
    std::vector<Text> names;
    for (const auto& row : Rows()) names.push_back(row[0]);
    return names;
  }
  void ChooseKind(int index) {
    app->window.SetSelected(Text(kKindChoice), index);
    ASSERT_TRUE(app->window.Fire(Text(kKindChoice), Event::ItemSelected));
  }
  void TypeSize(std::string_view box, const Text& text) {
    app->window.SetText(Text(box), text);
    ASSERT_TRUE(app->window.Fire(Text(box), Event::KeyPressed, 13));
  }
};

TEST_F(FilterRow, KindAndSizesHideRowsAndTheActionsTakeTheRowsShown) {
  Search("学习资料分享");
  ASSERT_EQ(Rows().size(), 5u);
  EXPECT_EQ(app->window.Items(Text(kKindChoice)),
            (std::vector<Text>{"全部", "视频", "音乐", "文档", "压缩包", "程序", "图片"}));

  ChooseKind(4);  // 压缩包
  EXPECT_EQ(Names(), std::vector<Text>{"考研英语真题 2000-2013.rar"});
  // The one row shown is the rar's record, whatever stood before it in the whole list.
  app->window.SetSelected("超级列表框1", 0);
  ASSERT_TRUE(app->window.Fire(Text(kMenuCopySharePage), Event::MenuSelected));
  EXPECT_NE(view->clipboard.back().find("shareid=1019"), Text::npos);

  ChooseKind(0);
  TypeSize(kMinSizeBox, "20M");
  EXPECT_EQ(Names(), (std::vector<Text>{"考研英语真题 2000-2013.rar", "考研政治 冲刺讲义.pdf"}));
  TypeSize(kMaxSizeBox, " 50m ");
  EXPECT_EQ(Names(), std::vector<Text>{"考研政治 冲刺讲义.pdf"});

  // What reads as no size is refused and the bound stays; an empty box lifts it.
  view->messages.clear();
  TypeSize(kMaxSizeBox, "much");
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Names(), std::vector<Text>{"考研政治 冲刺讲义.pdf"});
  TypeSize(kMinSizeBox, "");
  TypeSize(kMaxSizeBox, "");
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_TRUE(app->search.hidden.empty());
}

TEST_F(FilterRow, TheTickedBoxHidesTheRowsTheCheckFindsGone) {
  app->search.checkRows = true;
  app->window.SetSelected(Text(kHideDeadBox), 1);
  ASSERT_TRUE(app->window.Fire(Text(kHideDeadBox), Event::Clicked));
  EXPECT_GT(app->window.TimerPeriod(Text(kFilterTimer)), 0);
  Search("流浪地球");
  ASSERT_TRUE(WaitForRowCheck(*app, 30000));
  ASSERT_EQ(Rows().size(), 2u);  // the check marks; the timer's tick hides
  ASSERT_TRUE(app->window.Fire(Text(kFilterTimer), Event::Tick));
  EXPECT_EQ(Names(), std::vector<Text>{"流浪地球.2019.1080p.mp4"});
  EXPECT_EQ(app->window.TimerPeriod(Text(kFilterTimer)), 0);  // every row checked: nothing more to hide
  // Unticked: the gone share is listed again, in its place.
  app->window.SetSelected(Text(kHideDeadBox), 0);
  ASSERT_TRUE(app->window.Fire(Text(kHideDeadBox), Event::Clicked));
  EXPECT_EQ(Names(), (std::vector<Text>{"流浪地球.2019.1080p.mp4", "流浪地球.花絮.mp4"}));
}

}  // namespace
}  // namespace sarvoke
