// Lines written straight into images: the pixels of simple lines, their width and caps, and the
// same pixels whatever part of the line a window shows.

#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <vector>

#include "ui_common/LineRaster.h"

using namespace wyx;

namespace {

constexpr TColor kGreen = 0x008000;
const QRgb kGreenPixel = qRgb(0, 128, 0);

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

int CountGreen(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == kGreenPixel;
    return count;
}

TEST(LineRaster, WidthAndSquareCaps)
{
    struct {
        TPoint A;
        TPoint B;
        int Width;
        int Pixels;
        QPoint Inside;
        QPoint Outside;
    } const cases[] = {
        {{10, 10}, {20, 10}, 1, 11, {20, 10}, {21, 10}},  // both ends drawn
        {{10, 10}, {20, 10}, 0, 11, {15, 10}, {15, 11}},  // 0 draws as 1
        {{10, 10}, {20, 10}, 2, 24, {21, 11}, {9, 10}},   // rows 10 and 11, one more at the end
        {{10, 10}, {10, 20}, 3, 39, {9, 21}, {12, 15}},   // columns 9..11, caps of 1
        {{10, 10}, {20, 20}, 1, 11, {15, 15}, {15, 16}},
        {{30, 30}, {30, 30}, 2, 4, {31, 31}, {29, 30}},   // no length: a square
    };
    for (const auto& c : cases) {
        QImage image = Blank(64, 64);
        TLineRaster(image, {0, 0}).DrawLine(c.A, c.B, c.Width, kGreen);
        EXPECT_EQ(CountGreen(image), c.Pixels) << c.A.X << "," << c.A.Y << " w" << c.Width;
        EXPECT_EQ(image.pixel(c.Inside), kGreenPixel) << c.Inside.x() << "," << c.Inside.y();
        EXPECT_NE(image.pixel(c.Outside), kGreenPixel) << c.Outside.x() << "," << c.Outside.y();
    }
}

TEST(LineRaster, RoundsTheIdealLine)
{
    QImage image = Blank(400, 300);
    TLineRaster(image, {0, 0}).DrawLine({125, 112}, {274, 187}, 1, kGreen);
    // y = 112 + (x - 125) * 75 / 149, rounded.
    for (int x = 125; x <= 274; ++x) {
        const int y = 112 + ((x - 125) * 150 + 149) / 298;
        EXPECT_EQ(image.pixel(x, y), kGreenPixel) << x;
    }
    EXPECT_EQ(CountGreen(image), 150);
}

// A window onto the plane shows exactly the pixels of the whole plane's picture at its place.
TEST(LineRaster, WindowsAgreeWithTheWholePlane)
{
    struct Line {
        TPoint A;
        TPoint B;
        int Width;
    };
    std::vector<Line> lines = {
        {{-500, 40}, {900, 260}, 2},   {{150, -700}, {170, 900}, 3}, {{0, 0}, {2999, 2999}, 2},
        {{2900, 10}, {-40, 290}, 6},   {{100, 150}, {700, 151}, 1},  {{-300, -300}, {-10, -5}, 4},
        {{350, 420}, {360, 10}, 2},    {{-1, 120}, {-1, 121}, 2},
        // Steep and flat lines grazing a window's edge: rows (columns) on and off it.
        {{-2, -50}, {-1, 400}, 2},     {{-50, 149}, {700, 150}, 3},  {{199, -10}, {200, 160}, 2},
    };
    // And lines of every direction and width around and across the windows.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-700, 700);
    std::uniform_int_distribution<int> width(1, 7);
    for (int i = 0; i < 150; ++i)
        lines.push_back({{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}, width(random)});
    const QPoint windows[] = {{0, 0}, {120, 90}, {-60, 200}, {333, -17}};
    for (const auto& line : lines) {
        QImage whole = Blank(1600, 1600);
        TLineRaster(whole, {-800, -800}).DrawLine(line.A, line.B, line.Width, kGreen);
        for (const QPoint& origin : windows) {
            QImage window = Blank(200, 150);
            TLineRaster(window, origin).DrawLine(line.A, line.B, line.Width, kGreen);
            EXPECT_EQ(window, whole.copy(origin.x() + 800, origin.y() + 800, 200, 150))
                << line.A.X << "," << line.A.Y << " to " << line.B.X << "," << line.B.Y << " in window at "
                << origin.x() << "," << origin.y();
        }
    }
}

}  // namespace
