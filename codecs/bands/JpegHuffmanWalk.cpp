#include "codecs/bands/JpegHuffmanWalk.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Codes this long or shorter are found with one look-up; longer ones are rare.
constexpr int LookBits = 10;
// The AC codes are walked several at a time: all the whole symbols (code and extra bits) the next
// MultiBits bits hold, the decoding's one chain of dependent steps made that much shorter.
constexpr int MultiBits = 13;

// A table ready for walking. Fast[] (DC) holds, for the next LookBits bits, the code's length
// (low byte) and its symbol; 0 means a longer code.
// A table's codes by length, as the decoder finds a symbol: a code of length L is one when it is
// at most MaxCode[L].
struct TCanonical {
    std::int32_t MaxCode[18];  // largest code of each length, -1 if none
    std::int32_t Offset[17];   // code of length L -> symbol index
    std::uint8_t Symbols[256];
};

struct TWalkTable : TCanonical {
    std::uint16_t Fast[1 << LookBits];
    bool Ac;
    // AC: for the next MultiBits bits, the whole symbols they hold up to an end of block: bits
    // taken (bits 0-4), advance (5-11), advance before the last symbol (12-17), and the first
    // symbol alone: bits (18-22), advance (23-29). 0 when the first code is longer.
    std::uint32_t Multi[1 << MultiBits];
};

std::uint32_t MultiEntry(int Bits, int Adv, int BeforeLast, int FirstBits, int FirstAdv)
{
    return std::uint32_t(Bits) | std::uint32_t(Adv) << 5 | std::uint32_t(BeforeLast) << 12
         | std::uint32_t(FirstBits) << 18 | std::uint32_t(FirstAdv) << 23;
}

// The advance along the block for an AC symbol, as the decoder moves: a zero-size symbol other
// than a run of sixteen zeros ends the block.
int Advance(std::uint8_t Symbol)
{
    const int Run = Symbol >> 4;
    const int Size = Symbol & 15;
    if (Size == 0)
        return Run == 15 ? 16 : 64;
    return Run + 1;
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
        const int FirstBits = L1 + (Symbol & 15);
        const int FirstAdv = Advance(Symbol);
        int Bits = FirstBits, Adv = FirstAdv, BeforeLast = 0;
        // More symbols while the first ones stay inside the block and whole in the window.
        while (Adv < 64 && Bits < MultiBits) {
            const int Left = MultiBits - Bits;
            const int L = SymbolAt(T, W & ((1u << Left) - 1), Left, Symbol);
            if (L == 0 || L + (Symbol & 15) > Left || Adv + Advance(Symbol) > 64 + 63)
                break;
            BeforeLast = Adv;
            Bits += L + (Symbol & 15);
            Adv += Advance(Symbol);
        }
        if (BeforeLast >= 64)
            BeforeLast = 63;
        T.Multi[W] = MultiEntry(Bits, std::min(Adv, 127), BeforeLast, FirstBits, FirstAdv);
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
            if ((!Ac && Symbol > 15) || Code >= (std::int32_t(1) << L))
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
            const auto Entry = std::uint16_t(L | (Symbol << 8));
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
            if (P - FBase >= 2 && P[-1] == 0 && P[-2] == 0xFF)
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
                if (*FP != 0xFF) {
                    Byte = *FP++;
                } else if (FEnd - FP >= 2 && FP[1] == 0) {
                    Byte = 0xFF;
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

std::optional<TScanPoint> WalkScanRows(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                       const TScanLayout& Layout, std::int64_t Rows,
                                       const std::function<bool(std::int64_t)>& Going)
{
    const std::size_t Components = Layout.Dc.size();
    if (Components == 0 || Components > 4 || Layout.Ac.size() != Components || Layout.McuBlocks.empty()
        || Layout.McuBlocks.size() > 10 || Start > Size || Rows < 0)
        return std::nullopt;
    auto Tables = std::make_unique<TWalkTable[]>(2 * Components);
    for (std::size_t C = 0; C < Components; ++C)
        if (!Build(Layout.Dc[C], false, Tables[2 * C]) || !Build(Layout.Ac[C], true, Tables[2 * C + 1]))
            return std::nullopt;
    struct TBlockTables {
        const TWalkTable* Dc;
        const TWalkTable* Ac;
        int Component;
    };
    TBlockTables Blocks[10];
    const int BlockCount = int(Layout.McuBlocks.size());
    for (int B = 0; B < BlockCount; ++B) {
        const int C = Layout.McuBlocks[std::size_t(B)].Component;
        if (C < 0 || std::size_t(C) >= Components)
            return std::nullopt;
        Blocks[B] = {&Tables[2 * std::size_t(C)], &Tables[2 * std::size_t(C) + 1], C};
    }

    TBitReader R(Data, Size, Start);
    std::int64_t Dc[4] = {0, 0, 0, 0};
    for (std::int64_t Row = 0; Row < Rows; ++Row) {
        for (std::int64_t Mcu = 0; Mcu < Layout.McusPerRow; ++Mcu) {
            for (int B = 0; B < BlockCount; ++B) {
                const TBlockTables& T = Blocks[B];
                // DC: a code and its extra bits, at most 31 bits.
                if (R.Bits() < 32)
                    R.Fill();
                std::uint16_t E = T.Dc->Fast[R.Peek(LookBits)];
                int Length;
                std::uint8_t Category;
                if (E) {
                    Length = E & 0xFF;
                    Category = std::uint8_t(E >> 8);
                } else if (!SlowDecode(*T.Dc, R, Category, Length)) {
                    return std::nullopt;
                }
                R.Skip(Length);
                if (Category) {
                    const std::int32_t Raw = std::int32_t(R.Peek(Category));
                    R.Skip(Category);
                    const std::int32_t Diff = Raw < (1 << (Category - 1)) ? Raw - (1 << Category) + 1 : Raw;
                    Dc[T.Component] += Diff;
                    // The decoder refuses a DC value that leaves its integers.
                    if (Dc[T.Component] > std::numeric_limits<int>::max()
                        || Dc[T.Component] < std::numeric_limits<int>::min())
                        return std::nullopt;
                }
                // AC: only how many bits each symbol takes and how far it goes.
                for (int K = 1; K < 64;) {
                    if (R.Bits() < 32)
                        R.Fill();
                    const std::uint32_t M = T.Ac->Multi[R.Peek(MultiBits)];
                    if (M) [[likely]] {
                        // All of them when all but the last stay inside the block.
                        if (K + int((M >> 12) & 63) < 64) [[likely]] {
                            R.Skip(int(M & 31));
                            K += int((M >> 5) & 127);
                        } else {
                            R.Skip(int((M >> 18) & 31));
                            K += int((M >> 23) & 127);
                        }
                        continue;
                    }
                    std::uint8_t Symbol;
                    if (!SlowDecode(*T.Ac, R, Symbol, Length))
                        return std::nullopt;
                    R.Skip(Length + (Symbol & 15));
                    K += Advance(Symbol);
                }
            }
            // Past the data: no use walking a made-up rest of a row.
            if (!R.InData())
                return std::nullopt;
        }
        if (!R.InData())
            return std::nullopt;
        if (Going && !Going(Row + 1))
            return std::nullopt;
    }
    TScanPoint Point;
    if (!R.Position(Point.Byte, Point.Bit))
        return std::nullopt;
    for (std::size_t C = 0; C < Components; ++C)
        Point.Dc[C] = int(Dc[C]);
    return Point;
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
        if (B == 0xFF && (FByte + 1 >= FSize || FData[FByte + 1] != 0))
            return -1;
        const int Value = (B >> (7 - FBit)) & 1;
        if (++FBit == 8) {
            FBit = 0;
            FByte += B == 0xFF ? 2 : 1;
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
            if (DcSymbol < 0 || DcSymbol > 15)
                return std::nullopt;
            Out.DcLength = int(Mcu.Bits.size() - Out.DcAt);
            Out.DcSize = DcSymbol;
            std::uint32_t Raw;
            if (!ReadBits(In, DcSymbol, Mcu.Bits, Raw))
                return std::nullopt;
            if (DcSymbol)
                Out.DcDiff = Raw < (1u << (DcSymbol - 1)) ? int(Raw) - (1 << DcSymbol) + 1 : int(Raw);
            for (int K = 1; K < 64;) {
                const int Symbol = ReadSymbol(In, Ac[C], Mcu.Bits);
                if (Symbol < 0 || !ReadBits(In, Symbol & 15, Mcu.Bits, Raw))
                    return std::nullopt;
                K += Advance(std::uint8_t(Symbol));
            }
            Out.End = Mcu.Bits.size();
            Mcu.Blocks.push_back(Out);
        }
    return Mcu;
}
