// The region selection overlay, desktop pixels and the grab.
#include "main/tray/overlay.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "main/tray/qt_text.hpp"
#include "main/tray/screen_grab.hpp"
#include "tray_test_support.hpp"

namespace dxa::tray {
namespace {

using testing::spin_until;

// The overlay has two owners, the returned pointer and its Qt parent. Callers declare `root`
// first, so the pointer goes first and the overlay detaches itself from the parent; if the root
// went first, the overlay would be deleted twice. Waiting for exposure makes sure the window is up
// before a test sends it input.
std::unique_ptr<selection_overlay> shown_overlay(QWidget& root) {
  auto overlay = std::make_unique<selection_overlay>(&root, QRect(0, 0, 640, 480));
  overlay->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(overlay.get()));
  return overlay;
}

TEST(Overlay, IsADimmedFramelessTopWindowOwnedByTheRoot) {
  QWidget root;
  auto overlay = shown_overlay(root);
  EXPECT_TRUE(overlay->isWindow());
  EXPECT_EQ(overlay->parentWidget(), &root);
  // The steps next to 0.3 are 76/255 = 0.298 and 77/255 = 0.302, both within the tolerance.
  EXPECT_NEAR(overlay->windowOpacity(), 0.3, 0.005);  // kept as 8 bits
  EXPECT_TRUE(overlay->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
}

TEST(Overlay, DragInAnyDirectionGivesTheSameBoxAndDrawsItBlueOnWhite) {
  const QPoint a(100, 80), b(400, 300);
  // Each pair joins opposite corners of the same rectangle, one for each diagonal direction.
  const std::pair<QPoint, QPoint> drags[] = {
      {a, b}, {b, a}, {QPoint(100, 300), QPoint(400, 80)}, {QPoint(400, 80), QPoint(100, 300)}};
  for (const auto& [press, release] : drags) {
    SCOPED_TRACE(::testing::Message()
                 << press.x() << "," << press.y() << " -> " << release.x() << "," << release.y());
    QWidget root;
    auto overlay = shown_overlay(root);
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, press);
    // A stop halfway draws a smaller rectangle first, so the checks below also show that the last
    // move replaces it.
    QTest::mouseMove(overlay.get(), (press + release) / 2);
    QTest::mouseMove(overlay.get(), release);
    ASSERT_TRUE(overlay->drawn_rect());
    // QRect built from two points includes both, so this one is 301 x 221, while the box checked
    // after the release measures 300 x 220 by its differences.
    EXPECT_EQ(*overlay->drawn_rect(), QRect(a, b));
    // What the user sees: white inside, the blue outline, black around.
    const QImage seen = overlay->grab().toImage();
    // The three samples are the middle of the rectangle, a point on its left edge and one well
    // outside. The widget is rendered by itself, so the window's opacity does not dim the colours.
    EXPECT_EQ(seen.pixelColor(250, 190), QColor(Qt::white));
    EXPECT_EQ(seen.pixelColor(100, 190), QColor(Qt::blue));
    EXPECT_EQ(seen.pixelColor(50, 50), QColor(Qt::black));
    EXPECT_FALSE(overlay->closed());
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, release);
    EXPECT_TRUE(overlay->closed());
    ASSERT_TRUE(overlay->selection());
    // The selection holds two points of the drag, and box_between has to sort their coordinates:
    // (400, 300) to (100, 80) gives the same box as the reverse.
    const auto [p, r] = *overlay->selection();
    EXPECT_EQ(box_between(p, r), (screen_box{100, 80, 400, 300}));
  }
}

TEST(Overlay, ReleaseOrDragWithoutARecordedPressIsIgnored) {
  QWidget root;
  auto overlay = shown_overlay(root);
  // The button went down before the overlay opened: the moves carry it, the press never came.
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), overlay->mapToGlobal(QPointF(200, 200)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  // Sent directly because the event has to say that the left button is held although this overlay
  // got no press.
  QApplication::sendEvent(overlay.get(), &move);
  EXPECT_FALSE(overlay->drawn_rect());
  QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, QPoint(300, 300));
  // The overlay has to stay open after the stray release, so that the user can still make a proper
  // drag.
  EXPECT_FALSE(overlay->closed());
  EXPECT_FALSE(overlay->selection());
  EXPECT_TRUE(overlay->isVisible());
}

TEST(Overlay, EscapeDuringADragClosesWithoutABox) {
  QWidget root;
  auto overlay = shown_overlay(root);
  QTest::mousePress(overlay.get(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(overlay.get(), QPoint(300, 300));
  ASSERT_TRUE(overlay->drawn_rect());
  // A closed overlay without a selection is how a cancel is told from a finished drag, so Escape
  // must drop the rectangle drawn so far.
  QTest::keyClick(overlay.get(), Qt::Key_Escape);
  EXPECT_TRUE(overlay->closed());
  EXPECT_FALSE(overlay->selection());
}

// Drives the real get_screen_bbox: finds its overlay once it is up and acts on it.
void act_on_overlay(std::function<void(selection_overlay*)> act) {
  // On the heap because it has to outlive this function: callers set it up first, and it fires
  // later, while get_screen_bbox is waiting for the user.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* o = qobject_cast<selection_overlay*>(w); o && o->isVisible()) {
        // Stopped before acting, since simulated input can process events and a second timeout
        // would act twice. The deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        act(o);
        // Leaves the loop at once: the action may have closed overlays, and the list of widgets
        // could then hold stale pointers.
        return;
      }
  });
  timer->start(20);
}

// Looks for existing overlays, visible or not, so one that was merely hidden counts as left
// behind.
bool overlay_left() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<selection_overlay*>(w)) return true;
  return false;
}

TEST(Overlay, GetScreenBboxReturnsTheDraggedBoxInDesktopPixelsOrNothingOnEscape) {
  QWidget root;
  act_on_overlay([](selection_overlay* o) {
    // Dragged up and to the left, so the release supplies the left and top of the box and the
    // press its right and bottom.
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(300, 250));
    QTest::mouseMove(o, QPoint(120, 60));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(120, 60));
  });
  const auto box = get_screen_bbox(&root);
  ASSERT_TRUE(box);
  // The overlay covers the primary screen, whose top-left corner is the desktop origin.
  const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
  // Mouse positions are relative to the overlay, so the screen's origin is added to each corner.
  EXPECT_EQ(*box,
            (screen_box{origin.x() + 120, origin.y() + 60, origin.x() + 300, origin.y() + 250}));
  EXPECT_FALSE(overlay_left());

  // The second round cancels after a rectangle was begun, and the result must be empty, not the
  // partial box.
  act_on_overlay([](selection_overlay* o) {
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(o, QPoint(200, 200));
    QTest::keyClick(o, Qt::Key_Escape);
  });
  EXPECT_FALSE(get_screen_bbox(&root));
  EXPECT_FALSE(overlay_left());
}

// Two screens side by side, the right one at twice the scale: Qt reports it as 500 x 350
// logical pixels at (800, 0) for 1000 x 700 device pixels.
const std::vector<screen_info> mixed_screens = {{QRect(0, 0, 800, 600), 1.0},
                                                {QRect(800, 0, 500, 350), 2.0}};

// Only the distance from the screen's top-left corner is scaled, not the corner itself: (810, 10)
// lies 10, 10 into the right screen and becomes 800 + 10 * 2 = 820 and 10 * 2 = 20.
TEST(DesktopPixels, EachPointIsScaledByTheScreenThatHoldsIt) {
  struct point_case {
    QPoint logical;
    QPoint desktop;
  } cases[] = {
      {{10, 10}, {10, 10}},       {{799, 599}, {799, 599}},
      {{800, 0}, {800, 0}},       {{810, 10}, {820, 20}},
      {{1299, 349}, {1798, 698}}, {{-5, 700}, {-5, 700}},  // on no screen: the fallback's scale
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.logical.x() << "," << c.logical.y());
    EXPECT_EQ(to_desktop_pixels(c.logical, mixed_screens, mixed_screens[0]), c.desktop);
  }
  // The position stays and only the size is scaled, 500 x 350 to 1000 x 700.
  EXPECT_EQ(desktop_rect(mixed_screens[1]), QRect(800, 0, 1000, 700));
}

// A fake screen whose every device pixel tells where it lies on the desktop.
QColor desktop_code(int x, int y, int screen) { return QColor(x % 256, y % 256, 100 * screen); }

// The box takes 100 columns from the left screen and 101 from the right one. Each pixel's colour
// encodes its desktop position and screen, so a shift by a single pixel or a part taken from the
// wrong screen is noticed.
TEST(DesktopGrab, ABoxAcrossScreensOfMixedScaleIsComposedPixelExact) {
  std::vector<std::pair<std::size_t, QRect>> asked;
  auto fake_grab = [&](std::size_t i, const QRect& part) {
    asked.emplace_back(i, part);
    const screen_info& s = mixed_screens[i];
    // `part` is in logical pixels relative to its screen. On the right screen (0, 275) with size
    // 51 x 51 becomes (0, 550) with 102 x 102 device pixels.
    const QRect device(
        QPoint(static_cast<int>(part.x() * s.ratio), static_cast<int>(part.y() * s.ratio)),
        part.size() * s.ratio);
    QImage img(device.size(), QImage::Format_RGB32);
    // Marks the image as high resolution, so the composition has to cope with an image whose
    // logical size is smaller than its pixel count.
    img.setDevicePixelRatio(s.ratio);
    const QPoint origin = s.geometry.topLeft();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixelColor(x, y,
                          desktop_code(origin.x() + device.x() + x, origin.y() + device.y() + y,
                                       static_cast<int>(i)));
    return img;
  };
  // From the left screen into the right one, and below the left screen's bottom edge.
  const screen_box box{700, 550, 901, 651};
  const QImage out = compose_desktop_box(box, mixed_screens, fake_grab);
  ASSERT_EQ(out.size(), QSize(201, 101));
  EXPECT_EQ(out.format(), QImage::Format_RGB888);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const int dx = box.left + x, dy = box.top + y;
      // The left screen ends at row 600 and the box at 651, so the lower left part of the result
      // lies on no screen and must be black.
      QColor expected = Qt::black;  // no screen there
      if (dx < 800 && dy < 600) expected = desktop_code(dx, dy, 0);
      // No test of the row is needed here, because the right screen reaches down to 700, below the
      // box.
      if (dx >= 800) expected = desktop_code(dx, dy, 1);
      ASSERT_EQ(out.pixelColor(x, y), expected) << "at desktop pixel " << dx << "," << dy;
    }
  ASSERT_EQ(asked.size(), 2u);
  // The box needs 101 x 101 device pixels from row 550 of this screen. Halved that is row 275 and
  // 50.5 logical pixels, rounded up to 51, so the grab brings one device row and column too many,
  // which must not reach the result.
  EXPECT_EQ(asked[1].second, QRect(0, 275, 51, 51));  // logical, relative to the right screen
}

// A null image stands for a failed read. It has to throw, because a black area would look like a
// place without a screen.
TEST(DesktopGrab, AScreenThatCannotBeReadIsAnError) {
  EXPECT_THROW(compose_desktop_box({0, 0, 100, 100}, mixed_screens,
                                   [](std::size_t, const QRect&) { return QImage(); }),
               std::runtime_error);
}

TEST(DesktopGrab, GrabsWhatIsOnTheScreen) {
  // A window with a known picture: red left half, green right half, a blue square.
  QWidget picture(nullptr, Qt::FramelessWindowHint);
  // Inset by 20 on each side, so the picture lies fully on the screen. The window's position is
  // used below as desktop pixels, which holds at a device pixel ratio of 1.
  picture.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(20, 20, -20, -20));
  picture.setAutoFillBackground(true);
  picture.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
  QImage content(picture.size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is used as a brush.
    QPainter p(&content);
    p.fillRect(0, 0, content.width() / 2, content.height(), Qt::red);
    // The rectangle runs past the right edge and is clipped to the image.
    p.fillRect(content.width() / 2, 0, content.width(), content.height(), Qt::green);
    p.fillRect(10, 10, 5, 5, Qt::blue);
  }
  QPalette pal;
  pal.setBrush(QPalette::Window, QBrush(content));
  picture.setPalette(pal);
  // Paints at once, and the event round after it lets the window system catch up before the screen
  // is read.
  picture.repaint();
  QCoreApplication::processEvents();
  const QPoint at = picture.geometry().topLeft();
  const int mid = at.x() + picture.width() / 2;
  // Starts 10, 10 inside the picture, exactly on the corner of the blue square. The square is 5
  // wide, so (0, 0) is blue and (5, 5) is the first point diagonally past it.
  const QImage shot = grab_desktop_box({at.x() + 10, at.y() + 10, mid + 50, at.y() + 130});
  ASSERT_EQ(shot.size(), QSize(mid + 50 - at.x() - 10, 120));
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
  // The box ends 50 pixels right of the colour change, so column width - 50 is the first green one
  // and width - 52 is still red.
  EXPECT_EQ(shot.pixelColor(shot.width() - 52, 60), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(shot.width() - 50, 60), QColor(Qt::green));
}

TEST(RgbImage, RowsArePackedAndChannelsInRgbOrderForAnyWidth) {
  // QImage pads rows to a multiple of four bytes. At three bytes a pixel, widths 1, 101 and 333
  // give rows of 3, 303 and 999 bytes that would need padding, while 100 gives 300 and needs none.
  for (int width : {1, 100, 101, 333}) {
    SCOPED_TRACE(width);
    QImage img(width, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) img.setPixelColor(x, y, QColor(x % 256, 10 * y, 200));
    const rgb_image rgb = to_rgb_image(img);
    ASSERT_EQ(rgb.width, width);
    ASSERT_EQ(rgb.height, 3);
    ASSERT_EQ(rgb.pixels.size(), static_cast<std::size_t>(width) * 3 * 3);
    // The first and last pixel of each row are enough: padding left in would shift everything from
    // the second row on.
    for (int y = 0; y < 3; ++y)
      for (int x : {0, width - 1}) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        EXPECT_EQ(rgb.pixels[at], x % 256);
        EXPECT_EQ(rgb.pixels[at + 1], 10 * y);
        EXPECT_EQ(rgb.pixels[at + 2], 200);
      }
  }
}

}  // namespace
}  // namespace dxa::tray

namespace dxa::tray {
namespace {

// Two screens, the right one at twice the scale, need their own application object: the test
// runs itself again on such a platform and checks the child's result.
constexpr const char* multi_screen_flag = "KELVORA_TRAY_MULTI_SCREEN";

// Runs in two roles. Without the flag it describes the screens in a file, starts this program
// again with the flag set and judges the child's output; with the flag it goes on to the real
// checks below.
TEST(MultiScreen, AnOverlayCoversEveryScreenAndABoxOnTheSecondIsInDesktopPixels) {
  if (!qEnvironmentVariableIsSet(multi_screen_flag)) {
    testing::temp_dir dir;
    const QString config = to_qstring(dir.path() / "screens.json");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [
      {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
      {"name": "right", "x": 800, "y": 0, "width": 1000, "height": 700, "logicalDpi": 96}]})");
    // The description must be on disk before the child reads it, and `dir` lives to the end of
    // this block, after the child has finished.
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the child from starting a child of its own.
    env.insert(multi_screen_flag, "1");
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    // One factor for each screen in order, which turns the right screen's 1000 x 700 into 500 x
    // 350 logical pixels.
    env.insert("QT_SCREEN_SCALE_FACTORS", "1;2");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MultiScreen.*", "--gtest_death_test_style=threadsafe"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough, since a filter that matches no test can also end with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return;
  }

  const QList<QScreen*> screens = QGuiApplication::screens();
  // Confirms that the platform took the layout and the scale factors, as the numbers below depend
  // on both.
  ASSERT_EQ(screens.size(), 2);
  ASSERT_EQ(screens[1]->geometry(), QRect(800, 0, 500, 350));
  ASSERT_DOUBLE_EQ(screens[1]->devicePixelRatio(), 2.0);
  QWidget root;
  std::vector<QRect> covered;
  // The overlay handed in may be that of either screen, so it is ignored and the right one is
  // looked up by its left edge.
  act_on_overlay([&](selection_overlay*) {
    selection_overlay* right = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* o = qobject_cast<selection_overlay*>(w); o && o->isVisible()) {
        covered.push_back(o->geometry());
        if (o->geometry().left() == 800) right = o;
      }
    ASSERT_NE(right, nullptr);
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseMove(right, QPoint(10, 10));
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(10, 10));
  });
  const auto box = get_screen_bbox(&root);
  // Qt promises no order for top-level widgets, so the rectangles are sorted before they are
  // compared.
  std::sort(covered.begin(), covered.end(),
            [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
  EXPECT_EQ(covered, (std::vector<QRect>{QRect(0, 0, 800, 600), QRect(800, 0, 500, 350)}));
  ASSERT_TRUE(box);
  // The drag from (60, 40) to (10, 10) is relative to the right overlay: 800 + 10 * 2 = 820 and
  // 800 + 60 * 2 = 920 across, 10 * 2 = 20 and 40 * 2 = 80 down.
  EXPECT_EQ(*box, (screen_box{820, 20, 920, 80}));  // 100 x 60 device pixels
  // The overlay on the left screen has to go too, although the drag never touched it.
  EXPECT_FALSE(overlay_left());
}

}  // namespace
}  // namespace dxa::tray
