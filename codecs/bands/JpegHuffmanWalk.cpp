#include "codecs/bands/JpegHuffmanWalk.h"

#include "codecs/bands/JpegMarkers.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

// The largest DC symbol: the bit length of a difference.
constexpr int MaxDcCategory = 15;
// Codes this long or shorter are found with one look-up; longer ones are rare.
constexpr int LookBits = 10;
// The AC codes are walked several at a time: all the whole symbols (code and extra bits) the next
// MultiBits bits hold, the decoding's one chain of dependent steps made that much shorter.
constexpr int MultiBits = 13;

// A table's codes by length, as the decoder finds a symbol: a code of length L is one when it is
// at most MaxCode[L].
struct TCanonical {
    std::int32_t MaxCode[18];  // largest code of each length, -1 if none
    std::int32_t Offset[17];   // code of length L -> symbol index
    std::uint8_t Symbols[256];
};

// A DC look-up entry: for the next LookBits bits, the code's length (low byte) and its symbol
// (high byte); 0 means a longer code.
struct TFastEntry {
    static std::uint16_t Make(int Length, std::uint8_t Symbol) { return std::uint16_t(Length | (Symbol << 8)); }
    static int Length(std::uint16_t E) { return E & 0xFF; }
    static std::uint8_t Symbol(std::uint16_t E) { return std::uint8_t(E >> 8); }
};

// An AC look-up entry: for the next MultiBits bits, the whole symbols they hold up to an end of
// block, packed in one word: the bits they take, how far along the block they go, how far before
// the last of them, and the first symbol alone (its bits and its advance). 0 when the first code
// is longer.
struct TMultiEntry {
    static constexpr int BitsShift = 0, BitsWidth = 5;
    static constexpr int AdvanceShift = 5, AdvanceWidth = 7;
    static constexpr int BeforeLastShift = 12, BeforeLastWidth = 6;
    static constexpr int FirstBitsShift = 18, FirstBitsWidth = 5;
    static constexpr int FirstAdvanceShift = 23, FirstAdvanceWidth = 7;

    static std::uint32_t Make(int Bits, int Advance, int BeforeLast, int FirstBits, int FirstAdvance)
    {
        return std::uint32_t(Bits) << BitsShift | std::uint32_t(Advance) << AdvanceShift
             | std::uint32_t(BeforeLast) << BeforeLastShift | std::uint32_t(FirstBits) << FirstBitsShift
             | std::uint32_t(FirstAdvance) << FirstAdvanceShift;
    }
    static int Field(std::uint32_t M, int Shift, int Width) { return int((M >> Shift) & ((1u << Width) - 1)); }
    static int Bits(std::uint32_t M) { return Field(M, BitsShift, BitsWidth); }
    static int Advance(std::uint32_t M) { return Field(M, AdvanceShift, AdvanceWidth); }
    static int BeforeLast(std::uint32_t M) { return Field(M, BeforeLastShift, BeforeLastWidth); }
    static int FirstBits(std::uint32_t M) { return Field(M, FirstBitsShift, FirstBitsWidth); }
    static int FirstAdvance(std::uint32_t M) { return Field(M, FirstAdvanceShift, FirstAdvanceWidth); }
};

// A table ready for walking: the DC look-up (Fast) or the AC one (Multi).
struct TWalkTable : TCanonical {
    std::uint16_t Fast[1 << LookBits];
    bool Ac;
    std::uint32_t Multi[1 << MultiBits];
};

// A block's coefficients, the DC one first.
constexpr int BlockSize = 64;
// An AC symbol: a run of zeros (high four bits) and the size of the value after them (low four).
int RunOf(std::uint8_t Symbol)
{
    return Symbol >> 4;
}
int SizeOf(std::uint8_t Symbol)
{
    return Symbol & 15;
}
// Sixteen zeros: the symbol of the longest run with no value after it.
constexpr int ZeroRunOf16 = 15;

// The advance along the block for an AC symbol, as the decoder moves: a zero-size symbol other
// than a run of sixteen zeros ends the block.
int Advance(std::uint8_t Symbol)
{
    if (SizeOf(Symbol) == 0)
        return RunOf(Symbol) == ZeroRunOf16 ? 16 : BlockSize;
    return RunOf(Symbol) + 1;
}

// The symbol whose code starts the Length-bit window Bits: its code length, or 0 if none fits.
int SymbolAt(const TWalkTable& T, std::uint32_t Bits, int Length, std::uint8_t& Symbol)
{
    for (int L = 1; L <= std::min(Length, 16); ++L) {
        const std::int32_t Code = std::int32_t(Bits >> (Length - L));
        if (T.MaxCode[L] >= 0 && Code <= T.MaxCode[L]) {
            Symbol = T.Symbols[T.Offset[L] + Code];
            return L;
        }
    }
    return 0;
}

void BuildMulti(TWalkTable& T)
{
    for (std::uint32_t W = 0; W < (1u << MultiBits); ++W) {
        std::uint8_t Symbol;
        const int L1 = SymbolAt(T, W, MultiBits, Symbol);
        if (L1 == 0) {
            T.Multi[W] = 0;
            continue;
        }
        const int FirstBits = L1 + SizeOf(Symbol);
        const int FirstAdv = Advance(Symbol);
        int Bits = FirstBits, Adv = FirstAdv, BeforeLast = 0;
        // More symbols while the first ones stay inside the block and whole in the window.
        while (Adv < BlockSize && Bits < MultiBits) {
            const int Left = MultiBits - Bits;
            const int L = SymbolAt(T, W & ((1u << Left) - 1), Left, Symbol);
            if (L == 0 || L + SizeOf(Symbol) > Left || Adv + Advance(Symbol) > BlockSize + 63)
                break;
            BeforeLast = Adv;
            Bits += L + SizeOf(Symbol);
            Adv += Advance(Symbol);
        }
        if (BeforeLast >= BlockSize)
            BeforeLast = BlockSize - 1;
        T.Multi[W] = TMultiEntry::Make(Bits, std::min(Adv, 127), BeforeLast, FirstBits, FirstAdv);
    }
}

// The canonical codes of a table, refused as the decoder refuses them: too many symbols, a DC
// symbol above 15, a code that does not fit its length or is all ones. Fill, if given, is told
// each code (length, code, symbol).
template <class TFill> bool BuildCanonical(const THuffmanTable& Huffman, bool Ac, TCanonical& T, TFill&& Fill)
{
    std::size_t Count = 0;
    for (int L = 1; L <= 16; ++L)
        Count += Huffman.Counts[std::size_t(L)];
    if (Count > 256 || Count > Huffman.Symbols.size())
        return false;
    std::memcpy(T.Symbols, Huffman.Symbols.data(), Count);
    std::int32_t Code = 0;
    int Index = 0;
    for (int L = 1; L <= 16; ++L) {
        const int N = Huffman.Counts[std::size_t(L)];
        T.Offset[L] = Index - Code;
        for (int I = 0; I < N; ++I, ++Index, ++Code) {
            const std::uint8_t Symbol = T.Symbols[Index];
            if ((!Ac && Symbol > MaxDcCategory) || Code >= (std::int32_t(1) << L))
                return false;
            Fill(L, Code, Symbol);
        }
        T.MaxCode[L] = N ? Code - 1 : -1;
        // No code may be all ones, as the decoder checks.
        if (Code >= (std::int32_t(1) << L))
            return false;
        Code <<= 1;
    }
    T.MaxCode[17] = std::numeric_limits<std::int32_t>::max();
    return true;
}

bool Build(const THuffmanTable& Huffman, bool Ac, TWalkTable& T)
{
    std::memset(&T, 0, sizeof T);
    T.Ac = Ac;
    const bool Built = BuildCanonical(Huffman, Ac, T, [&](int L, std::int32_t Code, std::uint8_t Symbol) {
        if (!Ac && L <= LookBits) {
            const std::uint16_t Entry = TFastEntry::Make(L, Symbol);
            const int Shift = LookBits - L;
            for (int F = 0; F < (1 << Shift); ++F)
                T.Fast[(Code << Shift) | F] = Entry;
        }
    });
    if (Built && Ac)
        BuildMulti(T);
    return Built;
}

// Bits of the entropy-coded data, most significant first, stuffed zero bytes taken out. At a
// marker or the end of the data it feeds zero bits and counts them.
class TBitReader {
public:
    TBitReader(const std::uint8_t* Data, std::size_t Size, std::size_t Start)
        : FBase(Data),
          FP(Data + Start),
          FEnd(Data + Size)
    {}

    // At least 57 bits ready: most often eight bytes at once, when none of them is 0xFF.
    void Fill()
    {
        if (FEnd - FP >= 8 && !FMarker) {
            std::uint64_t W;
            std::memcpy(&W, FP, 8);
            if (!HasFF(W)) [[likely]] {
                W = __builtin_bswap64(W);
                const int Bytes = (63 - FBits) >> 3;
                FAcc |= (W >> FBits) & ~(~std::uint64_t(0) >> (FBits + Bytes * 8 - 1) >> 1);
                FP += Bytes;
                FBits += Bytes * 8;
                return;
            }
        }
        SlowFill();
    }
    std::uint32_t Peek(int N) const { return std::uint32_t(FAcc >> (64 - N)); }
    void Skip(int N)
    {
        FAcc <<= N;
        FBits -= N;
    }
    int Bits() const { return FBits; }
    // Whether the walk so far stayed within the data.
    bool InData() const { return FBits >= FPad; }

    // The next unread bit's place in the file.
    bool Position(std::size_t& Byte, int& Bit) const
    {
        if (!InData())
            return false;
        const int Unread = FBits - FPad;
        const int WholeBytes = (Unread + 7) / 8;
        const std::uint8_t* P = FP;
        for (int I = 0; I < WholeBytes; ++I) {
            // A zero after 0xFF is the stuffing of that 0xFF.
            if (P - FBase >= 2 && P[-1] == MarkerStuffing && P[-2] == MarkerPrefix)
                P -= 2;
            else
                P -= 1;
        }
        Byte = std::size_t(P - FBase);
        Bit = (8 - Unread % 8) % 8;
        return true;
    }

private:
    void SlowFill()
    {
        while (FBits <= 56) {
            std::uint64_t Byte = 0;
            if (!FMarker && FP < FEnd) {
                if (*FP != MarkerPrefix) {
                    Byte = *FP++;
                } else if (FEnd - FP >= 2 && FP[1] == MarkerStuffing) {
                    Byte = MarkerPrefix;
                    FP += 2;
                } else {
                    FMarker = true;
                }
            } else {
                FMarker = true;
            }
            if (FMarker)
                FPad += 8;
            FAcc |= Byte << (56 - FBits);
            FBits += 8;
        }
    }

    static bool HasFF(std::uint64_t W)
    {
        const std::uint64_t N = ~W;
        return ((N - 0x0101010101010101ULL) & ~N & 0x8080808080808080ULL) != 0;
    }

    const std::uint8_t* FBase;
    const std::uint8_t* FP;
    const std::uint8_t* FEnd;
    std::uint64_t FAcc = 0;
    int FBits = 0;
    int FPad = 0;
    bool FMarker = false;
};

// A code longer than LookBits: its symbol and length, or false for a code no table has.
bool SlowDecode(const TWalkTable& T, const TBitReader& R, std::uint8_t& Symbol, int& Length)
{
    int L = LookBits + 1;
    std::int32_t Code = std::int32_t(R.Peek(L));
    while (L <= 16 && Code > T.MaxCode[L]) {
        ++L;
        Code = std::int32_t(R.Peek(L));
    }
    if (L > 16)
        return false;
    Symbol = T.Symbols[T.Offset[L] + Code];
    Length = L;
    return true;
}

}  // namespace

namespace {

// The most blocks an MCU of a baseline scan holds.
constexpr int MaxMcuBlocks = 10;

// The walk's tables for one block of an MCU.
struct TBlockTables {
    const TWalkTable* Dc;
    const TWalkTable* Ac;
    int Component;
};

// A DC difference as its extra bits state it: Category bits, the top one clear for a negative.
std::int32_t DcDifference(std::int32_t Raw, int Category)
{
    return Raw < (1 << (Category - 1)) ? Raw - (1 << Category) + 1 : Raw;
}

// A block's DC code and extra bits, its difference added to Dc; false for a code no table has
// or a value that leaves the decoder's integers, which it refuses.
[[gnu::always_inline]] inline bool WalkDc(TBitReader& R, const TWalkTable& T, std::int64_t& Dc)
{
    // A code and its extra bits, at most 31 bits.
    if (R.Bits() < 32)
        R.Fill();
    const std::uint16_t E = T.Fast[R.Peek(LookBits)];
    int Length;
    std::uint8_t Category;
    if (E) {
        Length = TFastEntry::Length(E);
        Category = TFastEntry::Symbol(E);
    } else if (!SlowDecode(T, R, Category, Length)) {
        return false;
    }
    R.Skip(Length);
    if (Category == 0)
        return true;
    const std::int32_t Raw = std::int32_t(R.Peek(Category));
    R.Skip(Category);
    Dc += DcDifference(Raw, Category);
    return Dc <= std::numeric_limits<int>::max() && Dc >= std::numeric_limits<int>::min();
}

// A block's AC codes: only how many bits each symbol takes and how far it goes.
[[gnu::always_inline]] inline bool WalkAc(TBitReader& R, const TWalkTable& T)
{
    for (int K = 1; K < BlockSize;) {
        if (R.Bits() < 32)
            R.Fill();
        const std::uint32_t M = T.Multi[R.Peek(MultiBits)];
        if (M) [[likely]] {
            // All of them when all but the last stay inside the block.
            if (K + TMultiEntry::BeforeLast(M) < BlockSize) [[likely]] {
                R.Skip(TMultiEntry::Bits(M));
                K += TMultiEntry::Advance(M);
            } else {
                R.Skip(TMultiEntry::FirstBits(M));
                K += TMultiEntry::FirstAdvance(M);
            }
            continue;
        }
        std::uint8_t Symbol;
        int Length;
        if (!SlowDecode(T, R, Symbol, Length))
            return false;
        R.Skip(Length + SizeOf(Symbol));
        K += Advance(Symbol);
    }
    return true;
}

// One row of MCUs; false when a code breaks off or the walk leaves the data.
bool WalkRow(TBitReader& R, const TBlockTables* Blocks, int BlockCount, std::int64_t McusPerRow, std::int64_t (&Dc)[4])
{
    for (std::int64_t Mcu = 0; Mcu < McusPerRow; ++Mcu) {
        for (int B = 0; B < BlockCount; ++B) {
            const TBlockTables& T = Blocks[B];
            if (!WalkDc(R, *T.Dc, Dc[T.Component]) || !WalkAc(R, *T.Ac))
                return false;
        }
        // Past the data: no use walking a made-up rest of a row.
        if (!R.InData())
            return false;
    }
    return R.InData();
}

// The walk's tables of every component and the ones of each block of an MCU; false for a layout
// or a table the decoder would refuse.
bool BuildBlockTables(const TScanLayout& Layout, std::unique_ptr<TWalkTable[]>& Tables,
                      TBlockTables (&Blocks)[MaxMcuBlocks])
{
    const std::size_t Components = Layout.Dc.size();
    Tables = std::make_unique<TWalkTable[]>(2 * Components);
    for (std::size_t C = 0; C < Components; ++C)
        if (!Build(Layout.Dc[C], false, Tables[2 * C]) || !Build(Layout.Ac[C], true, Tables[2 * C + 1]))
            return false;
    for (std::size_t B = 0; B < Layout.McuBlocks.size(); ++B) {
        const int C = Layout.McuBlocks[B].Component;
        if (C < 0 || std::size_t(C) >= Components)
            return false;
        Blocks[B] = {&Tables[2 * std::size_t(C)], &Tables[2 * std::size_t(C) + 1], C};
    }
    return true;
}

}  // namespace

std::optional<TScanPoint> WalkScanUntil(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                        const TScanLayout& Layout, std::int64_t MaxRows,
                                        const std::function<TWalkStep(std::int64_t Rows, std::size_t Byte)>& Choose)
{
    const std::size_t Components = Layout.Dc.size();
    if (Components == 0 || Components > 4 || Layout.Ac.size() != Components || Layout.McuBlocks.empty()
        || Layout.McuBlocks.size() > MaxMcuBlocks || Start > Size || MaxRows < 0)
        return std::nullopt;
    std::unique_ptr<TWalkTable[]> Tables;
    TBlockTables Blocks[MaxMcuBlocks];
    if (!BuildBlockTables(Layout, Tables, Blocks))
        return std::nullopt;

    TBitReader R(Data, Size, Start);
    std::int64_t Dc[4] = {0, 0, 0, 0};
    const int BlockCount = int(Layout.McuBlocks.size());
    TScanPoint Point;
    for (std::int64_t Row = 0;;) {
        TWalkStep Step = Row == MaxRows ? TWalkStep::Here : TWalkStep::Go;
        if (Choose) {
            if (!R.Position(Point.Byte, Point.Bit))
                return std::nullopt;
            Step = Choose(Row, Point.Byte);
        }
        if (Step == TWalkStep::Abort || (Step == TWalkStep::Go && Row == MaxRows))
            return std::nullopt;
        if (Step == TWalkStep::Here)
            break;
        if (!WalkRow(R, Blocks, BlockCount, Layout.McusPerRow, Dc))
            return std::nullopt;
        ++Row;
    }
    if (!R.Position(Point.Byte, Point.Bit))
        return std::nullopt;
    for (std::size_t C = 0; C < Components; ++C)
        Point.Dc[C] = int(Dc[C]);
    return Point;
}

std::optional<TScanPoint> WalkScanRows(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                       const TScanLayout& Layout, std::int64_t Rows,
                                       const std::function<bool(std::int64_t)>& Going)
{
    if (Rows < 0)
        return std::nullopt;
    // Going is told of each row once it is walked; the last one's answer counts too.
    const auto Choose = [&](std::int64_t Walked, std::size_t) {
        if (Walked > 0 && Going && !Going(Walked))
            return TWalkStep::Abort;
        return Walked == Rows ? TWalkStep::Here : TWalkStep::Go;
    };
    return WalkScanUntil(Data, Size, Start, Layout, Rows, Choose);
}

std::vector<std::pair<std::uint32_t, int>> CanonicalCodes(const THuffmanTable& Huffman)
{
    std::vector<std::pair<std::uint32_t, int>> Codes;
    std::uint32_t Code = 0;
    for (int L = 1; L <= 16; ++L) {
        for (int I = 0; I < Huffman.Counts[std::size_t(L)]; ++I)
            Codes.emplace_back(Code++, L);
        Code <<= 1;
    }
    return Codes;
}

namespace {

// One bit at a time, for the few hundred bits of one MCU.
class TSlowBits {
public:
    TSlowBits(const std::uint8_t* Data, std::size_t Size, std::size_t Byte, int Bit)
        : FData(Data),
          FSize(Size),
          FByte(Byte),
          FBit(Bit)
    {}
    // -1 past the data or at a marker.
    int Next()
    {
        if (FByte >= FSize)
            return -1;
        const std::uint8_t B = FData[FByte];
        if (B == MarkerPrefix && (FByte + 1 >= FSize || FData[FByte + 1] != MarkerStuffing))
            return -1;
        const int Value = (B >> (7 - FBit)) & 1;
        if (++FBit == 8) {
            FBit = 0;
            FByte += B == MarkerPrefix ? 2 : 1;
        }
        return Value;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FByte;
    int FBit;
};

// A symbol of the table read bit by bit into Out; -1 for none.
int ReadSymbol(TSlowBits& In, const TCanonical& T, std::vector<bool>& Out)
{
    std::int32_t Code = 0;
    for (int L = 1; L <= 16; ++L) {
        const int Bit = In.Next();
        if (Bit < 0)
            return -1;
        Out.push_back(Bit != 0);
        Code = (Code << 1) | Bit;
        if (T.MaxCode[L] >= 0 && Code <= T.MaxCode[L])
            return T.Symbols[T.Offset[L] + Code];
    }
    return -1;
}

bool ReadBits(TSlowBits& In, int Count, std::vector<bool>& Out, std::uint32_t& Value)
{
    Value = 0;
    for (int I = 0; I < Count; ++I) {
        const int Bit = In.Next();
        if (Bit < 0)
            return false;
        Out.push_back(Bit != 0);
        Value = (Value << 1) | std::uint32_t(Bit);
    }
    return true;
}

}  // namespace

std::optional<TMcuCodes> ReadMcuCodes(const std::uint8_t* Data, std::size_t Size, const TScanPoint& At,
                                      const TScanLayout& Layout, int Count)
{
    const std::size_t Components = std::min(Layout.Dc.size(), Layout.Ac.size());
    std::vector<TCanonical> Dc(Components), Ac(Components);
    auto NoFill = [](int, std::int32_t, std::uint8_t) {};
    for (std::size_t C = 0; C < Components; ++C)
        if (!BuildCanonical(Layout.Dc[C], false, Dc[C], NoFill) || !BuildCanonical(Layout.Ac[C], true, Ac[C], NoFill))
            return std::nullopt;
    TSlowBits In(Data, Size, At.Byte, At.Bit);
    TMcuCodes Mcu;
    for (int N = 0; N < Count; ++N)
        for (const TScanLayout::TBlock& Block : Layout.McuBlocks) {
            const std::size_t C = std::size_t(Block.Component);
            if (C >= Components)
                return std::nullopt;
            TMcuCodes::TBlock Out;
            Out.Component = Block.Component;
            Out.DcAt = Mcu.Bits.size();
            const int DcSymbol = ReadSymbol(In, Dc[C], Mcu.Bits);
            if (DcSymbol < 0 || DcSymbol > MaxDcCategory)
                return std::nullopt;
            Out.DcLength = int(Mcu.Bits.size() - Out.DcAt);
            Out.DcSize = DcSymbol;
            std::uint32_t Raw;
            if (!ReadBits(In, DcSymbol, Mcu.Bits, Raw))
                return std::nullopt;
            if (DcSymbol)
                Out.DcDiff = int(DcDifference(std::int32_t(Raw), DcSymbol));
            for (int K = 1; K < BlockSize;) {
                const int Symbol = ReadSymbol(In, Ac[C], Mcu.Bits);
                if (Symbol < 0 || !ReadBits(In, SizeOf(std::uint8_t(Symbol)), Mcu.Bits, Raw))
                    return std::nullopt;
                K += Advance(std::uint8_t(Symbol));
            }
            Out.End = Mcu.Bits.size();
            Mcu.Blocks.push_back(Out);
        }
    return Mcu;
}
