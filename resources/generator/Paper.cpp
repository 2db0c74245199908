/*
 * Makes a paper texture by adding three random fields, fine grain, blurred blotches and short
 * fibres, to a beige base. They draw from one generator in turn, so the order and number of draws
 * decide the picture: one more draw changes what comes after it.
 */
#include "resources/generator/Paper.h"

#include <cstdint>
#include <vector>

namespace
{

constexpr int Width = 64;
constexpr int Height = 91;
constexpr int Fibres = 70;

// A fixed seed and our own generator keep the picture the same on every
// machine and library version.
class Xorshift
{
public:
    // Gives 0 to limit - 1, so limit must be above zero. The seed must not be zero either, as
    // shifts and XORs would keep the state at zero for good.
    int below(int limit)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(limit));
    }

private:
    std::uint32_t state_ = 0x7461646cu;
};

int Wrap(int value, int size)
{
    // In C++ the remainder of a negative value is negative: for -1 in 64 it is -1, and adding 64
    // gives 63.
    return (value % size + size) % size;
}

// Every sum wraps round the edges, so the tiles join without a seam.
std::vector<int> Blurred(const std::vector<int>& field, int radius)
{
    std::vector<int> out(field.size());
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int sum = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    sum += field[Wrap(y + dy, Height) * Width + Wrap(x + dx, Width)];
            out[y * Width + x] = sum / ((2 * radius + 1) * (2 * radius + 1));
        }
    return out;
}

} // namespace

QImage PaperGrain()
{
    Xorshift random;
    std::vector<int> fine(Width * Height);
    std::vector<int> blotches(Width * Height);
    for (int i = 0; i < Width * Height; ++i) {
        fine[i] = random.below(13) - 6;
        blotches[i] = random.below(41) - 20;
    }
    blotches = Blurred(blotches, 3);

    // Short, faint fibres lying mostly across the sheet.
    std::vector<int> fibres(Width * Height, 0);
    for (int f = 0; f < Fibres; ++f) {
        const int x0 = random.below(Width);
        const int y0 = random.below(Height);
        const int length = 4 + random.below(9);
        const int slope = random.below(5) - 2;
        const int shade = random.below(2) ? -7 : 5;
        // The length is 4 to 12 and the slope -2 to 2, so a fibre drifts two rows at the most (11
        // * 2 / 8 = 2). Where fibres cross, the later shade replaces the earlier one.
        for (int t = 0; t < length; ++t)
            fibres[Wrap(y0 + t * slope / 8, Height) * Width + Wrap(x0 + t, Width)] = shade;
    }

    QImage paper(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int i = y * Width + x;
            // The sum stays within -53 to 51, which can take red past 255, hence the bounds below.
            // A d of -20 gives the colour 218, 209, 185.
            const int d = fine[i] + 2 * blotches[i] + fibres[i];
            paper.setPixel(x, y,
                           qRgb(qBound(0, 238 + d, 255), qBound(0, 228 + d * 19 / 20, 255),
                                qBound(0, 202 + d * 17 / 20, 255)));
        }
    return paper;
}
