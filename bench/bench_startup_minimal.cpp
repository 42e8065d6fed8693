// The references for bench_startup, measured the same way as the main window:
//   bench_startup_minimal           one empty 1000 x 680 widget
//   bench_startup_minimal --texts   a plain 1000 x 680 widget with the main window's texts
//                                   (sidebar labels with their emoji, the Music page's texts)
//                                   as labels in the default font: no style sheets, no frame
//   bench_startup_minimal --texts-emoji-font
//                                   the same, the labels with 🎵, 🔄 and ✅ naming the emoji
//                                   font right after the text font, as the main window does
#include "bench/firstframeprobe.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QWidget>

#include <cstring>

namespace {

// The texts the main window shows at start, in English, where it shows them.
void addTexts(QWidget *window, bool emojiFont)
{
    const struct
    {
        const char *text;
        int x, y, width, height;
    } texts[] = {
        {"Quillon Apple Music Converter", 50, 10, 400, 20},
        {"Sonorift", 50, 65, 150, 40},
        // The first three with emoji that only the emoji font has.
        {"  🎵  Music", 10, 130, 200, 58},
        {"  🔄  Converting", 10, 195, 200, 58},
        {"  ✅  Converted", 10, 260, 200, 58},
        {"  ⚙️  Settings", 10, 540, 200, 53},
        {"Apple Music Converter", 280, 100, 700, 45},
        {"Seamlessly Download & Convert Apple Music: Songs, Albums, Playlists to MP3 and More!",
         292, 150, 651, 30},
        {"Paste Apple music link(s) here...\nhttps://music.apple.com/us/song/...\n"
         "https://music.apple.com/us/playlist/...\nhttps://music.apple.com/us/album/...\n"
         "https://music.apple.com/us/artist/...",
         305, 215, 620, 90},
        {"/home/user/Music", 302, 410, 500, 35},
        {"Browse", 802, 410, 120, 38},
        {"Start Download", 292, 475, 200, 55},
    };
    for (const auto &entry : texts) {
        auto *label = new QLabel(QString::fromUtf8(entry.text), window);
        label->setGeometry(entry.x, entry.y, entry.width, entry.height);
        const qsizetype index = &entry - texts;
        if (emojiFont && index >= 2 && index < 5) {
            QFont font;
            font.setFamilies(
                {QFontInfo(label->font()).family(), QStringLiteral("Noto Color Emoji")});
            label->setFont(font);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 680);
    if (argc > 1 && std::strcmp(argv[1], "--texts") == 0)
        addTexts(&window, false);
    else if (argc > 1 && std::strcmp(argv[1], "--texts-emoji-font") == 0)
        addTexts(&window, true);
    FirstFrameProbe probe(&window);
    window.show();
    return QApplication::exec();
}
