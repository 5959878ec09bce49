#include "codecs/bands/JpegSplice.h"

#include <algorithm>
#include <cstring>

namespace {

int Be16(const std::uint8_t* P)
{
    return (P[0] << 8) | P[1];
}

// The places of the file's own header this splice needs, for the file it was told of.
std::optional<TJpegHeaderPlaces> FindHeaderPlaces(const TJpegSpliceSource& S)
{
    const std::optional<TJpegHeaderPlaces> Places = FindJpegHeaderPlaces(S.Data, S.Size);
    if (!Places || Places->ScanData != S.ScanStart || Be16(S.Data + Places->HeightAt) != S.Height
        || Be16(S.Data + Places->HeightAt + 2) != S.Width)
        return std::nullopt;
    return Places;
}

// The category of a DC difference: its bit length.
int Category(int Value)
{
    unsigned Magnitude = unsigned(Value < 0 ? -Value : Value);
    int Bits = 0;
    while (Magnitude) {
        ++Bits;
        Magnitude >>= 1;
    }
    return Bits;
}

// The room a table leaves, in codes of 16 bits; the all-ones code stays unused.
int FreeRoom(const THuffmanTable& Huffman)
{
    long Used = 0;
    for (int L = 1; L <= 16; ++L)
        Used += long(Huffman.Counts[std::size_t(L)]) << (16 - L);
    return int(std::max(0L, 65535 - Used));
}

int LongestCode(const THuffmanTable& Huffman)
{
    int Longest = 1;
    for (int L = 1; L <= 16; ++L)
        if (Huffman.Counts[std::size_t(L)])
            Longest = L;
    return Longest;
}

std::size_t SymbolCount(const THuffmanTable& Huffman)
{
    std::size_t N = 0;
    for (int L = 1; L <= 16; ++L)
        N += Huffman.Counts[std::size_t(L)];
    return N;
}

// A way to code a block's DC difference: an existing code of its symbol, or a new one of Length
// bits added to its table.
struct TChoice {
    bool Added = false;
    int Length = 0;
};

// A block of the MCUs coded anew. The first of each component has its difference counted from
// zero; the others keep theirs but may take another code of the same symbol.
struct TRecoded {
    int Slot = 0;
    int Value = 0;
    int Size = 0;
    int OldBits = 0;  // code and extra bits as the file has them
    std::vector<TChoice> Choices;
};

// Picks a choice for each block so that the new MCUs change the bit count by Shift modulo 8 and
// the codes added to each table fit in its room. Depth-first; a block's existing code is tried
// first, so that most blocks keep theirs.
bool Pick(const std::vector<TRecoded>& Blocks, std::size_t At, int Shift, int (&Room)[4], std::vector<int>& Picked)
{
    if (((Shift % 8) + 8) % 8 == 0) {
        // The rest keep their codes where they can.
        bool Kept = true;
        for (std::size_t B = At; B < Blocks.size() && Kept; ++B)
            Kept = !Blocks[B].Choices.empty() && !Blocks[B].Choices[0].Added
                && Blocks[B].Choices[0].Length + Blocks[B].Size == Blocks[B].OldBits;
        if (Kept) {
            Picked.resize(Blocks.size(), 0);
            return true;
        }
    }
    if (At == Blocks.size())
        return false;
    const TRecoded& B = Blocks[At];
    for (std::size_t I = 0; I < B.Choices.size(); ++I) {
        const TChoice& C = B.Choices[I];
        const int Cost = C.Added ? 1 << (16 - C.Length) : 0;
        if (Cost > Room[B.Slot])
            continue;
        Room[B.Slot] -= Cost;
        Picked.push_back(int(I));
        const int Delta = C.Length + B.Size - B.OldBits;
        if (Pick(Blocks, At + 1, Shift - Delta, Room, Picked))
            return true;
        Picked.pop_back();
        Room[B.Slot] += Cost;
    }
    return false;
}

class TBitWriter {
public:
    void Put(std::uint32_t Value, int Count)
    {
        for (int I = Count - 1; I >= 0; --I)
            Bits.push_back(((Value >> I) & 1) != 0);
    }
    void Copy(const std::vector<bool>& From, std::size_t Begin, std::size_t End)
    {
        Bits.insert(Bits.end(), From.begin() + std::ptrdiff_t(Begin), From.begin() + std::ptrdiff_t(End));
    }
    std::vector<bool> Bits;
};

void PutByte(std::vector<std::uint8_t>& Out, std::uint8_t Byte)
{
    Out.push_back(Byte);
    if (Byte == 0xFF)
        Out.push_back(0);
}

// The file's header with the picture's height and the given DC tables redefined just before the
// scan's header.
void PutHeader(const TJpegSpliceSource& S, const TJpegHeaderPlaces& Places, int Height,
               const std::vector<std::pair<int, const THuffmanTable*>>& DcTables, std::vector<std::uint8_t>& H)
{
    const std::uint8_t* D = S.Data;
    H.insert(H.end(), D, D + Places.HeightAt);
    H.push_back(std::uint8_t(Height >> 8));
    H.push_back(std::uint8_t(Height & 0xFF));
    H.insert(H.end(), D + Places.HeightAt + 2, D + Places.ScanHeaderAt);
    for (const auto& [Slot, T] : DcTables) {
        const std::size_t Length = 2 + 1 + 16 + T->Symbols.size();
        H.insert(H.end(), {0xFF, 0xC4, std::uint8_t(Length >> 8), std::uint8_t(Length & 0xFF), std::uint8_t(Slot)});
        H.insert(H.end(), T->Counts.begin() + 1, T->Counts.end());
        H.insert(H.end(), T->Symbols.begin(), T->Symbols.end());
    }
    H.insert(H.end(), D + Places.ScanHeaderAt, D + S.ScanStart);
}

}  // namespace

std::optional<TJpegHeaderPlaces> FindJpegHeaderPlaces(const std::uint8_t* D, std::size_t Size)
{
    if (Size < 4 || D[0] != 0xFF || D[1] != 0xD8)
        return std::nullopt;
    TJpegHeaderPlaces Places;
    bool Frame = false;
    std::size_t Pos = 2;
    while (Pos < Size) {
        // Bytes between segments are skipped, as the decoder skips them.
        while (Pos < Size && D[Pos] != 0xFF)
            ++Pos;
        while (Pos < Size && D[Pos] == 0xFF)
            ++Pos;
        if (Pos >= Size)
            return std::nullopt;
        const std::size_t MarkerAt = Pos - 1;
        const std::uint8_t Marker = D[Pos++];
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7))
            continue;
        if (Marker == 0xD8 || Marker == 0xD9 || Pos + 2 > Size)
            return std::nullopt;
        const std::size_t Length = std::size_t(Be16(D + Pos));
        if (Length < 2 || Pos + Length > Size)
            return std::nullopt;
        if (Marker == 0xC0 || Marker == 0xC1) {
            if (Frame || Length < 8 || D[Pos + 2] != 8)
                return std::nullopt;
            Frame = true;
            Places.HeightAt = Pos + 3;
        } else if (Marker >= 0xC2 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC) {
            return std::nullopt;  // another kind of frame
        } else if (Marker == 0xDA) {
            if (!Frame)
                return std::nullopt;
            Places.ScanHeaderAt = MarkerAt;
            Places.ScanData = Pos + Length;
            return Places;
        }
        Pos += Length;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindRestart(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                       std::int64_t Count)
{
    std::size_t Pos = Start;
    for (std::int64_t Found = 0; Found < Count;) {
        if (Pos >= Size)
            return std::nullopt;
        const void* Next = std::memchr(Data + Pos, 0xFF, Size - Pos);
        if (!Next)
            return std::nullopt;
        Pos = std::size_t(static_cast<const std::uint8_t*>(Next) - Data) + 1;
        while (Pos < Size && Data[Pos] == 0xFF)  // fill bytes before a marker
            ++Pos;
        if (Pos >= Size)
            return std::nullopt;
        const std::uint8_t Marker = Data[Pos++];
        if (Marker == 0)
            continue;  // a stuffed 0xFF
        if (Marker != 0xD0 + Found % 8)
            return std::nullopt;
        ++Found;
    }
    return Pos;
}

std::optional<TJpegSplice> SpliceJpegAtRestart(const TJpegSpliceSource& S, std::int64_t Groups, int GroupRows,
                                               std::size_t TailFrom)
{
    const std::int64_t Cut = Groups * GroupRows;
    if (Groups < 1 || GroupRows < 1 || Cut >= S.Height || TailFrom <= S.ScanStart || TailFrom > S.Size)
        return std::nullopt;
    const std::optional<TJpegHeaderPlaces> Places = FindHeaderPlaces(S);
    if (!Places)
        return std::nullopt;
    TJpegSplice Out;
    Out.Height = int(S.Height - Cut);
    PutHeader(S, *Places, Out.Height, {}, Out.Head);
    Out.TailFrom = TailFrom;
    return Out;
}

std::optional<TJpegSplice> SpliceJpeg(const TJpegSpliceSource& S, std::int64_t Groups, int GroupRows,
                                      const TScanPoint& At)
{
    const std::int64_t Cut = Groups * GroupRows;
    if (Groups < 1 || GroupRows < 1 || Cut >= S.Height || S.DcSlots.size() != S.Layout.Dc.size())
        return std::nullopt;
    const std::optional<TJpegHeaderPlaces> Places = FindHeaderPlaces(S);
    if (!Places)
        return std::nullopt;
    // Two MCUs: the second's codes give more ways to come out even.
    const std::optional<TMcuCodes> Mcu = ReadMcuCodes(S.Data, S.Size, At, S.Layout, 2);
    if (!Mcu)
        return std::nullopt;

    // The tables as they are, by slot.
    THuffmanTable Tables[4];
    bool Used[4] = {false, false, false, false};
    for (std::size_t C = 0; C < S.DcSlots.size(); ++C) {
        const int Slot = S.DcSlots[C];
        if (Slot < 0 || Slot > 3)
            return std::nullopt;
        Tables[Slot] = S.Layout.Dc[C];
        Used[Slot] = true;
    }
    std::vector<std::pair<std::uint32_t, int>> Codes[4];
    for (int Slot = 0; Slot < 4; ++Slot)
        Codes[Slot] = CanonicalCodes(Tables[Slot]);

    std::vector<TRecoded> Blocks;
    bool Predicted[4] = {false, false, false, false};
    for (const TMcuCodes::TBlock& Block : Mcu->Blocks) {
        const std::size_t Component = std::size_t(Block.Component);
        TRecoded R;
        R.Slot = S.DcSlots[Component];
        long long Value = Block.DcDiff;
        if (!Predicted[Component]) {
            Value += At.Dc[Component];
            Predicted[Component] = true;
        }
        if (Value > 32767 || Value < -32767)
            return std::nullopt;
        R.Value = int(Value);
        R.Size = Category(R.Value);
        if (R.Size > 15)
            return std::nullopt;
        R.OldBits = Block.DcLength + Block.DcSize;
        const THuffmanTable& Table = Tables[R.Slot];
        for (std::size_t I = 0; I < Codes[R.Slot].size(); ++I)
            if (Table.Symbols[I] == R.Size) {
                R.Choices.push_back({false, Codes[R.Slot][I].second});
                break;
            }
        for (int L = LongestCode(Table); L <= 16; ++L)
            R.Choices.push_back({true, L});
        Blocks.push_back(std::move(R));
    }

    int Room[4];
    for (int Slot = 0; Slot < 4; ++Slot)
        Room[Slot] = Used[Slot] ? FreeRoom(Tables[Slot]) : 0;
    std::vector<int> Picked;
    if (!Pick(Blocks, 0, At.Bit, Room, Picked))
        return std::nullopt;

    // The tables with their new codes: each after the codes of its length, so that no code the
    // file uses changes.
    THuffmanTable NewTables[4];
    bool Changed[4] = {false, false, false, false};
    std::vector<std::size_t> Index(Blocks.size(), 0);
    for (int Slot = 0; Slot < 4; ++Slot) {
        if (!Used[Slot])
            continue;
        const THuffmanTable& Old = Tables[Slot];
        THuffmanTable& New = NewTables[Slot];
        std::size_t OldIndex = 0;
        for (int L = 1; L <= 16; ++L) {
            for (int I = 0; I < Old.Counts[std::size_t(L)]; ++I)
                New.Symbols.push_back(Old.Symbols[OldIndex++]);
            int Count = Old.Counts[std::size_t(L)];
            for (std::size_t B = 0; B < Blocks.size(); ++B) {
                const TChoice& C = Blocks[B].Choices[std::size_t(Picked[B])];
                if (Blocks[B].Slot == Slot && C.Added && C.Length == L) {
                    Index[B] = New.Symbols.size();
                    New.Symbols.push_back(std::uint8_t(Blocks[B].Size));
                    ++Count;
                    Changed[Slot] = true;
                }
            }
            if (Count > 255)
                return std::nullopt;
            New.Counts[std::size_t(L)] = std::uint8_t(Count);
        }
        if (SymbolCount(New) > 256)
            return std::nullopt;
        Codes[Slot] = CanonicalCodes(New);
    }

    // The MCUs coded anew.
    TBitWriter W;
    for (std::size_t B = 0; B < Blocks.size(); ++B) {
        const TMcuCodes::TBlock& Block = Mcu->Blocks[B];
        const TRecoded& R = Blocks[B];
        const TChoice& C = R.Choices[std::size_t(Picked[B])];
        const THuffmanTable& Table = NewTables[R.Slot];
        std::size_t I = Index[B];
        if (!C.Added)
            I = std::size_t(std::find(Table.Symbols.begin(), Table.Symbols.end(), std::uint8_t(R.Size))
                            - Table.Symbols.begin());
        if (I >= Codes[R.Slot].size())
            return std::nullopt;
        W.Put(Codes[R.Slot][I].first, Codes[R.Slot][I].second);
        if (R.Size)
            W.Put(std::uint32_t(R.Value >= 0 ? R.Value : R.Value + (1 << R.Size) - 1), R.Size);
        W.Copy(Mcu->Bits, Block.DcAt + std::size_t(Block.DcLength + Block.DcSize), Block.End);
    }
    const std::size_t OldEnd = std::size_t(At.Bit) + Mcu->Bits.size();  // bits from At.Byte
    if (W.Bits.size() % 8 != OldEnd % 8)
        return std::nullopt;

    // The byte of the file holding the first bit after the MCUs.
    std::size_t Y = At.Byte;
    for (std::size_t N = OldEnd / 8; N > 0; --N) {
        if (Y >= S.Size)
            return std::nullopt;
        Y += S.Data[Y] == 0xFF ? 2 : 1;
    }
    if (Y >= S.Size)
        return std::nullopt;

    TJpegSplice Out;
    Out.Height = int(S.Height - Cut);
    std::vector<std::uint8_t>& H = Out.Head;
    const std::uint8_t* D = S.Data;
    std::vector<std::pair<int, const THuffmanTable*>> Redefined;
    for (int Slot = 0; Slot < 4; ++Slot)
        if (Changed[Slot])
            Redefined.emplace_back(Slot, &NewTables[Slot]);
    Out.CodesAdded = !Redefined.empty();
    PutHeader(S, *Places, Out.Height, Redefined, H);
    const std::vector<bool>& Bits = W.Bits;
    const std::size_t Whole = Bits.size() / 8;
    for (std::size_t I = 0; I < Whole; ++I) {
        std::uint8_t Byte = 0;
        for (int K = 0; K < 8; ++K)
            Byte = std::uint8_t((Byte << 1) | (Bits[I * 8 + std::size_t(K)] ? 1 : 0));
        PutByte(H, Byte);
    }
    const int Left = int(Bits.size() % 8);
    Out.TailFrom = Y;
    if (Left) {
        // The last bits of the new MCU share a byte with the file's next ones.
        std::uint8_t Byte = 0;
        for (int K = 0; K < Left; ++K)
            Byte = std::uint8_t((Byte << 1) | (Bits[Whole * 8 + std::size_t(K)] ? 1 : 0));
        if (D[Y] == 0xFF && (Y + 1 >= S.Size || D[Y + 1] != 0))
            return std::nullopt;  // a marker where data should be
        Byte = std::uint8_t((Byte << (8 - Left)) | (D[Y] & (0xFF >> Left)));
        PutByte(H, Byte);
        Out.TailFrom = Y + (D[Y] == 0xFF ? 2 : 1);
    }
    return Out;
}
