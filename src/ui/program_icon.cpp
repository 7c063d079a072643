#include "program_icon.h"

#include <QPixmap>

namespace orvanel::ui {

namespace {

// Drawn by hand for Orvanel. Every colour is one of the 16 VGA colours.
const char* const kIcon[] = {
    // width height colours characters-per-pixel
    "32 32 9 1",
    "  c None",
    "k c #000000",  // outline
    "b c #008080",  // bubble
    "a c #00FFFF",  // bubble's lit edge
    "n c #000080",  // bubble's shaded edge
    "w c #FFFFFF",  // words
    "s c #808080",  // words' shadow
    "y c #FFFF00",  // the spark
    "o c #808000",  // the spark's core
    "                                ",
    "                                ",
    "    kkkkkkkkkkkkkkkkkkkkkkkk    ",
    "   kaaaaaaaaaaaaaaaaaaaaaaaak   ",
    "  kabbbbbbbbbbbbbbbbbbbbbbbbak  ",
    " kabbbbbbbbbbbbbbbbbbbbbybbbbak ",
    " kabbbbbbbbbbbbbbbbbbbbbybbbbnk ",
    " kabbwwwwwwbbwwwwbbbbbbyyybbbnk ",
    " kabbwwwwwwbbwwwwbbbbyyyoyyybnk ",
    " kabbssssssbbssssbbbbbbyyybbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbybbbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbybbbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbbbbbbnk ",
    " kabbwwwwbbwwwwwwwbbwwwwwbbbbnk ",
    " kabbwwwwbbwwwwwwwbbwwwwwbbbbnk ",
    " kabbssssbbsssssssbbsssssbbbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbbbbbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbbbbbbnk ",
    " kabbbbbbbbbbbbbbbbbbbbbbbbbbnk ",
    "  kabbbbbbbbbbbbbbbbbbbbbbbbnk  ",
    "   kannbbbbbbnnnnnnnnnnnnnnnk   ",
    "    kkkabbbbnkkkkkkkkkkkkkkk    ",
    "       kabbnk                   ",
    "      kabbnk                    ",
    "      kannk                     ",
    "     kankk                      ",
    "     kak                        ",
    "     kk                         ",
    "    kk                          ",
    "    k                           ",
    "                                ",
    "                                ",
};

}  // namespace

QIcon ProgramIcon() { return QIcon(QPixmap(kIcon)); }

}  // namespace orvanel::ui
