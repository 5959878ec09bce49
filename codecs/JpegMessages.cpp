/*
 * Turns a libjpeg message code and its integer parameters into Russian text. A fixed table pairs
 * each code with a template. JpegMessageText finds the code by linear search, and Filled replaces
 * each %N or %hN marker with the Nth parameter, in decimal or in hex. A code missing from the
 * table comes back as a generic internal-error text carrying its number, so every code yields some
 * text.
 */
#include "codecs/JpegMessages.h"

#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

namespace {

// One row of the table: a libjpeg message code and the UTF-8 template shown for it. Only the first
// row with a given code is ever used.
struct TJpegMessage {
    int Code;
    const char* Text;  // %1..%8: a parameter in decimal; %h1..%h8: in hex, as bytes and markers are written
};

// The errors a file can cause, and the warnings that fail a load.
constexpr TJpegMessage JpegMessages[] = {
    {JERR_ARITH_NOTIMPL, "арифметическое кодирование не поддерживается"},
    {JERR_BAD_COMPONENT_ID, "скан ссылается на неизвестную компоненту %1"},
    {JERR_BAD_DCT_COEF, "коэффициент преобразования вне допустимых пределов"},
    {JERR_BAD_DCTSIZE, "размер блока %1 не поддерживается"},
    {JERR_BAD_HUFF_TABLE, "неверная таблица кодов Хаффмана"},
    {JERR_BAD_IN_COLORSPACE, "неподдерживаемая цветовая модель изображения"},
    {JERR_BAD_J_COLORSPACE, "неизвестная цветовая модель файла"},
    {JERR_BAD_LENGTH, "неверная длина сегмента"},
    {JERR_BAD_MCU_SIZE, "слишком большое прореживание цвета для скана"},
    {JERR_BAD_PRECISION, "неподдерживаемая точность данных: %1 бит"},
    {JERR_BAD_PROGRESSION, "неверные параметры прогрессивного скана: коэффициенты с %1 по %2, биты %3 и %4"},
    {JERR_BAD_SAMPLING, "неверное прореживание цвета"},
    {JERR_COMPONENT_COUNT, "слишком много цветовых компонент: %1, допустимо не больше %2"},
    {JERR_CONVERSION_NOTIMPL, "такое преобразование цветов не поддерживается"},
    {JERR_DAC_INDEX, "неверный номер таблицы арифметического кодирования: %1"},
    {JERR_DAC_VALUE, "неверное значение таблицы арифметического кодирования: %h1"},
    {JERR_DHT_INDEX, "неверный номер таблицы кодов Хаффмана: %1"},
    {JERR_DQT_INDEX, "неверный номер таблицы квантования: %1"},
    {JERR_EMPTY_IMAGE, "изображение нулевой высоты"},
    {JERR_EOI_EXPECTED, "лишний скан"},
    {JERR_FILE_READ, "ошибка чтения файла"},
    {JERR_FILE_WRITE, "ошибка записи файла, возможно, диск заполнен"},
    {JERR_FRACT_SAMPLE_NOTIMPL, "дробное прореживание цвета не поддерживается"},
    {JERR_HUFF_CLEN_OVERFLOW, "переполнение таблицы длин кодов Хаффмана"},
    {JERR_HUFF_MISSING_CODE, "в таблице кодов Хаффмана нет нужного кода"},
    {JERR_IMAGE_TOO_BIG, "ширина или высота больше %1 точек"},
    {JERR_INPUT_EMPTY, "файл пуст"},
    {JERR_INPUT_EOF, "данные кончаются раньше изображения"},
    {JERR_MISSING_DATA, "сканы передают не все данные"},
    {JERR_NOTIMPL, "запрошенные возможности несовместимы"},
    {JERR_NOT_COMPILED, "эта возможность формата не поддерживается"},
    {JERR_NO_ARITH_TABLE, "таблица арифметического кодирования %h1 не определена"},
    {JERR_NO_HUFF_TABLE, "таблица кодов Хаффмана %h1 не определена"},
    {JERR_NO_IMAGE, "в файле нет изображения"},
    {JERR_NO_QUANT_TABLE, "таблица квантования %h1 не определена"},
    {JERR_NO_SOI, "файл начинается с байтов %h1 %h2, а не с метки начала изображения"},
    {JERR_OUT_OF_MEMORY, "недостаточно памяти (случай %1)"},
    {JERR_SOF_DUPLICATE, "две метки начала кадра"},
    {JERR_SOF_NO_SOS, "нет метки начала скана"},
    {JERR_SOF_UNSUPPORTED, "неподдерживаемый способ сжатия (метка кадра %h1)"},
    {JERR_SOI_DUPLICATE, "две метки начала изображения"},
    {JERR_SOS_NO_SOF, "скан раньше заголовка кадра"},
    {JERR_UNKNOWN_MARKER, "неизвестная метка %h1"},
    {JERR_WIDTH_OVERFLOW, "изображение слишком широкое"},
    {JWRN_ADOBE_XFORM, "неизвестное преобразование цветов %1"},
    {JWRN_ARITH_BAD_CODE, "неверный арифметический код"},
    {JWRN_BOGUS_ICC, "повреждённый цветовой профиль"},
    {JWRN_BOGUS_PROGRESSION, "противоречивая последовательность сканов: компонента %1, коэффициент %2"},
    {JWRN_EXTRANEOUS_DATA, "%1 лишних байтов перед меткой %h2"},
    {JWRN_HIT_MARKER, "сегмент данных обрывается раньше времени"},
    {JWRN_HUFF_BAD_CODE, "неверный код Хаффмана"},
    {JWRN_JFIF_MAJOR, "неизвестная версия заголовка %1.%2"},
    {JWRN_JPEG_EOF, "нет метки конца изображения"},
    {JWRN_MUST_RESYNC, "метка %h1 вместо метки перезапуска %2"},
    {JWRN_NOT_SEQUENTIAL, "неверные параметры скана для последовательного сжатия"},
};

// Writes Value as 0x followed by at least two lower-case hex digits: 10 gives 0x0a and 300 gives
// 0x12c. The 16-byte buffer holds the longest unsigned int written this way.
QString Hex(int Value)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%02x", unsigned(Value));
    return QString::fromLatin1(Text);
}

// Fills the template's %1..%8 and %h1..%h8.
QString Filled(const char* Template, const int* Parms)
{
    const QString Text = QString::fromUtf8(Template);
    QString Result;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // A marker is % followed by a digit, or %h followed by a digit. A %h at the very end has
        // no room for its digit, so it is copied as a plain % and then h.
        const bool InHex = Text.at(I) == QLatin1Char('%') && I + 2 < Text.size() && Text.at(I + 1) == QLatin1Char('h');
        const qsizetype DigitAt = InHex ? I + 2 : I + 1;
        // Index is -1 when there is no % here, and digitValue also gives -1 for a non-digit. So
        // only %1..%8 and %h1..%h8 are replaced, while %0 and %9 stay as written.
        const int Index = Text.at(I) == QLatin1Char('%') && DigitAt < Text.size() ? Text.at(DigitAt).digitValue() : -1;
        if (Index < 1 || Index > 8) {
            Result += Text.at(I);
            continue;
        }
        // Example: template "a %2 b %h1" with Parms[0] = 26 and Parms[1] = 7 gives "a 7 b 0x1a".
        // Parms must hold at least as many entries as the highest index the template names.
        Result += InHex ? Hex(Parms[Index - 1]) : QString::number(Parms[Index - 1]);
        // Jumps to the digit, and the loop's increment then moves past it, so none of the marker's
        // characters are copied.
        I = DigitAt;
    }
    return Result;
}

}  // namespace

QString JpegMessageText(int Code, const int* Parms)
{
    // Codes are compared with the table in order. Parms is read only through the template found,
    // so an unknown code never touches it.
    for (const TJpegMessage& M : JpegMessages)
        if (M.Code == Code)
            return Filled(M.Text, Parms);
    // Misuse of the library or its memory manager: nothing in the file says more.
    return QStringLiteral("внутренняя ошибка библиотеки сжатия (сообщение %1)").arg(Code);
}
