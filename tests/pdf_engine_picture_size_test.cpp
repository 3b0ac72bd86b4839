// A stamp with a picture must not bloat the document: picture data is stored losslessly
// compressed, and a picture shared by several stamps is embedded once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "image/image_codec.hpp"
#include "pdf_engine/stamp_writer.hpp"
#include "util/base64.hpp"

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

// A 200 x 200 logo-like picture: a soft gradient disc with a ring on a transparent ground.
std::string logo_data_url() {
    RgbaImage img{200, 200, std::vector<std::uint8_t>(200 * 200 * 4)};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* p = &img.pixels[(y * 200 + x) * 4];
            const double d = std::hypot(x - 100.0, y - 100.0);
            p[0] = static_cast<std::uint8_t>(40 + x / 2);
            p[1] = static_cast<std::uint8_t>(90 + y / 3);
            p[2] = 200;
            p[3] = d < 90 ? (std::abs(d - 70) < 6 ? 255 : 180) : 0;
        }
    auto png = encode_png(img, PngSpeed::Compact);
    return "data:image/png;base64," + base64_encode(png.value());
}

SaveStamp picture_stamp(const std::string& url, double x) {
    SaveStamp s;
    s.template_id = "logo";
    s.template_name = "Logo";
    s.x = x, s.y = 500, s.width = 100, s.height = 100;
    ImageElement image;
    image.x = 0, image.y = 0, image.w = 100, image.h = 100, image.src = url;
    s.elements = std::vector<StampElement>{image};
    return s;
}

std::uintmax_t saved_size(const std::vector<SaveStamp>& stamps, const fs::path& out) {
    const std::string source = std::string(TAVREL_CORPUS_DIR) + "/letter-minimal.pdf";
    auto r = save_stamped_pdf(source, out.string(), stamps);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return fs::file_size(out);
}

}  // namespace

TEST(PdfEnginePictureSize, PictureStampStaysSmallAndSharedPictureIsStoredOnce) {
    const fs::path dir = fs::temp_directory_path() / ("tavrel-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string url = logo_data_url();
    SaveStamp plain = picture_stamp(url, 100);
    plain.elements.reset();

    const auto base = saved_size({plain}, dir / "plain.pdf");
    const auto one = saved_size({picture_stamp(url, 100)}, dir / "one.pdf");
    const auto three =
        saved_size({picture_stamp(url, 100), picture_stamp(url, 250), picture_stamp(url, 400)}, dir / "three.pdf");
    EXPECT_LE(one - base, 40u * 1024u);
    // two more stamps add their annotations and appearances, not two more pictures
    EXPECT_LT(three - one, 4u * 1024u);
    fs::remove_all(dir);
}
