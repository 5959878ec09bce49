#include "codecs/bands/JpegSplice.h"

#include "codecs/bands/JpegMarkers.h"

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
    if (Byte == MarkerPrefix)
        Out.push_back(MarkerStuffing);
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
        // The segment's length counts itself, the class and slot byte and the sixteen counts.
        const std::size_t Length = 2 + 1 + 16 + T->Symbols.size();
        H.insert(H.end(), {MarkerPrefix, MarkerDht, std::uint8_t(Length >> 8), std::uint8_t(Length & 0xFF),
                           std::uint8_t(Slot)});  // class 0 (DC) in the high four bits
        H.insert(H.end(), T->Counts.begin() + 1, T->Counts.end());
        H.insert(H.end(), T->Symbols.begin(), T->Symbols.end());
    }
    H.insert(H.end(), D + Places.ScanHeaderAt, D + S.ScanStart);
}

}  // namespace

std::optional<TJpegHeaderPlaces> FindJpegHeaderPlaces(const std::uint8_t* D, std::size_t Size)
{
    if (Size < 4 || D[0] != MarkerPrefix || D[1] != MarkerSoi)
        return std::nullopt;
    TJpegHeaderPlaces Places;
    bool Frame = false;
    std::size_t Pos = 2;
    while (Pos < Size) {
        // Bytes between segments are skipped, as the decoder skips them.
        while (Pos < Size && D[Pos] != MarkerPrefix)
            ++Pos;
        while (Pos < Size && D[Pos] == MarkerPrefix)
            ++Pos;
        if (Pos >= Size)
            return std::nullopt;
        const std::size_t MarkerAt = Pos - 1;
        const std::uint8_t Marker = D[Pos++];
        if (Marker == MarkerTem || (Marker >= MarkerRst0 && Marker <= MarkerRst7))
            continue;
        if (Marker == MarkerSoi || Marker == MarkerEoi || Pos + 2 > Size)
            return std::nullopt;
        const std::size_t Length = std::size_t(Be16(D + Pos));
        if (Length < 2 || Pos + Length > Size)
            return std::nullopt;
        if (Marker == MarkerSof0 || Marker == MarkerSof1) {
            // Length, precision, then the height.
            if (Frame || Length < 8 || D[Pos + 2] != BaselinePrecision)
                return std::nullopt;
            Frame = true;
            Places.HeightAt = Pos + 3;
        } else if (Marker > MarkerSof1 && Marker <= MarkerSofLast && Marker != MarkerDht && Marker != MarkerJpg
                   && Marker != MarkerDac) {
            return std::nullopt;  // another kind of frame
        } else if (Marker == MarkerSos) {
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
        const void* Next = std::memchr(Data + Pos, MarkerPrefix, Size - Pos);
        if (!Next)
            return std::nullopt;
        Pos = std::size_t(static_cast<const std::uint8_t*>(Next) - Data) + 1;
        while (Pos < Size && Data[Pos] == MarkerPrefix)  // fill bytes before a marker
            ++Pos;
        if (Pos >= Size)
            return std::nullopt;
        const std::uint8_t Marker = Data[Pos++];
        if (Marker == MarkerStuffing)
            continue;  // a data 0xFF
        if (Marker != MarkerRst0 + Found % RestartMarkerCycle)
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

namespace {

// The DC tables of the splice by their DHT slot: as the file has them, then with the codes the
// new MCUs take, and each one's codes.
struct TSpliceTables {
    static constexpr int Slots = 4;
    THuffmanTable Old[Slots];
    THuffmanTable New[Slots];
    bool Used[Slots] = {false, false, false, false};
    bool Changed[Slots] = {false, false, false, false};
    std::vector<std::pair<std::uint32_t, int>> Codes[Slots];  // of Old, then of New
};

// The file's DC tables by slot; false for a slot number past the four.
bool LoadTables(const TJpegSpliceSource& Source, TSpliceTables& Tables)
{
    for (std::size_t Component = 0; Component < Source.DcSlots.size(); ++Component) {
        const int Slot = Source.DcSlots[Component];
        if (Slot < 0 || Slot >= TSpliceTables::Slots)
            return false;
        Tables.Old[Slot] = Source.Layout.Dc[Component];
        Tables.Used[Slot] = true;
    }
    for (int Slot = 0; Slot < TSpliceTables::Slots; ++Slot)
        Tables.Codes[Slot] = CanonicalCodes(Tables.Old[Slot]);
    return true;
}

// Each block of the MCUs with the ways to code its DC difference: the first of each component
// counted from zero instead of the prediction At holds. Nothing when a value leaves what a
// baseline DC difference can state.
std::optional<std::vector<TRecoded>> RecodedBlocks(const TJpegSpliceSource& Source, const TMcuCodes& Mcu,
                                                   const TScanPoint& At, const TSpliceTables& Tables)
{
    constexpr int MaxDcCategory = 15;
    constexpr long long MaxDcDifference = 32767;  // what 15 bits of category and sign state
    std::vector<TRecoded> Blocks;
    bool Predicted[4] = {false, false, false, false};
    for (const TMcuCodes::TBlock& Block : Mcu.Blocks) {
        const std::size_t Component = std::size_t(Block.Component);
        TRecoded Recoded;
        Recoded.Slot = Source.DcSlots[Component];
        long long Value = Block.DcDiff;
        if (!Predicted[Component]) {
            Value += At.Dc[Component];
            Predicted[Component] = true;
        }
        if (Value > MaxDcDifference || Value < -MaxDcDifference)
            return std::nullopt;
        Recoded.Value = int(Value);
        Recoded.Size = Category(Recoded.Value);
        if (Recoded.Size > MaxDcCategory)
            return std::nullopt;
        Recoded.OldBits = Block.DcLength + Block.DcSize;
        const THuffmanTable& Table = Tables.Old[Recoded.Slot];
        const auto& Codes = Tables.Codes[Recoded.Slot];
        for (std::size_t I = 0; I < Codes.size(); ++I)
            if (Table.Symbols[I] == Recoded.Size) {
                Recoded.Choices.push_back({false, Codes[I].second});
                break;
            }
        for (int Length = LongestCode(Table); Length <= 16; ++Length)
            Recoded.Choices.push_back({true, Length});
        Blocks.push_back(std::move(Recoded));
    }
    return Blocks;
}

// One table with the codes the picked choices add, each after the codes of its length, so that no
// code the file uses changes; Index is told where each added symbol went. False when a length or
// the table would hold too many.
bool AddCodes(int Slot, const std::vector<TRecoded>& Blocks, const std::vector<int>& Picked, TSpliceTables& Tables,
              std::vector<std::size_t>& Index)
{
    const THuffmanTable& Old = Tables.Old[Slot];
    THuffmanTable& New = Tables.New[Slot];
    std::size_t OldIndex = 0;
    for (int Length = 1; Length <= 16; ++Length) {
        for (int I = 0; I < Old.Counts[std::size_t(Length)]; ++I)
            New.Symbols.push_back(Old.Symbols[OldIndex++]);
        int Count = Old.Counts[std::size_t(Length)];
        for (std::size_t B = 0; B < Blocks.size(); ++B) {
            const TChoice& Choice = Blocks[B].Choices[std::size_t(Picked[B])];
            if (Blocks[B].Slot != Slot || !Choice.Added || Choice.Length != Length)
                continue;
            Index[B] = New.Symbols.size();
            New.Symbols.push_back(std::uint8_t(Blocks[B].Size));
            ++Count;
            Tables.Changed[Slot] = true;
        }
        if (Count > 255)
            return false;
        New.Counts[std::size_t(Length)] = std::uint8_t(Count);
    }
    if (SymbolCount(New) > 256)
        return false;
    Tables.Codes[Slot] = CanonicalCodes(New);
    return true;
}

// The MCUs coded anew with the new tables: each block's DC code and extra bits, then its AC codes
// as the file has them.
std::optional<TBitWriter> CodeMcus(const TMcuCodes& Mcu, const std::vector<TRecoded>& Blocks,
                                   const std::vector<int>& Picked, const std::vector<std::size_t>& Index,
                                   const TSpliceTables& Tables)
{
    TBitWriter Writer;
    for (std::size_t B = 0; B < Blocks.size(); ++B) {
        const TMcuCodes::TBlock& Block = Mcu.Blocks[B];
        const TRecoded& Recoded = Blocks[B];
        const TChoice& Choice = Recoded.Choices[std::size_t(Picked[B])];
        const THuffmanTable& Table = Tables.New[Recoded.Slot];
        const auto& Codes = Tables.Codes[Recoded.Slot];
        std::size_t I = Index[B];
        if (!Choice.Added)
            I = std::size_t(std::find(Table.Symbols.begin(), Table.Symbols.end(), std::uint8_t(Recoded.Size))
                            - Table.Symbols.begin());
        if (I >= Codes.size())
            return std::nullopt;
        Writer.Put(Codes[I].first, Codes[I].second);
        // A negative difference is stored as its ones' complement in Size bits.
        if (Recoded.Size)
            Writer.Put(std::uint32_t(Recoded.Value >= 0 ? Recoded.Value : Recoded.Value + (1 << Recoded.Size) - 1),
                       Recoded.Size);
        Writer.Copy(Mcu.Bits, Block.DcAt + std::size_t(Block.DcLength + Block.DcSize), Block.End);
    }
    return Writer;
}

// The byte of the file holding the bit Bits after At.Byte's first, data 0xFF bytes counted with
// their stuffing; nothing past the data.
std::optional<std::size_t> ByteAfter(const TJpegSpliceSource& Source, const TScanPoint& At, std::size_t Bits)
{
    std::size_t Byte = At.Byte;
    for (std::size_t N = Bits / 8; N > 0; --N) {
        if (Byte >= Source.Size)
            return std::nullopt;
        Byte += Source.Data[Byte] == MarkerPrefix ? 2 : 1;
    }
    if (Byte >= Source.Size)
        return std::nullopt;
    return Byte;
}

// The new MCUs' bits into Out's head; the last of them share a byte with the file's next bits,
// at Data[NextByte], after which Out's tail starts. False when a marker stands where data should.
bool PutMcus(const TJpegSpliceSource& Source, const std::vector<bool>& Bits, std::size_t NextByte, TJpegSplice& Out)
{
    const std::size_t Whole = Bits.size() / 8;
    for (std::size_t I = 0; I < Whole; ++I) {
        std::uint8_t Byte = 0;
        for (int K = 0; K < 8; ++K)
            Byte = std::uint8_t((Byte << 1) | (Bits[I * 8 + std::size_t(K)] ? 1 : 0));
        PutByte(Out.Head, Byte);
    }
    const int Left = int(Bits.size() % 8);
    Out.TailFrom = NextByte;
    if (Left == 0)
        return true;
    const std::uint8_t* Data = Source.Data;
    if (Data[NextByte] == MarkerPrefix && (NextByte + 1 >= Source.Size || Data[NextByte + 1] != MarkerStuffing))
        return false;
    std::uint8_t Byte = 0;
    for (int K = 0; K < Left; ++K)
        Byte = std::uint8_t((Byte << 1) | (Bits[Whole * 8 + std::size_t(K)] ? 1 : 0));
    Byte = std::uint8_t((Byte << (8 - Left)) | (Data[NextByte] & (0xFF >> Left)));
    PutByte(Out.Head, Byte);
    Out.TailFrom = NextByte + (Data[NextByte] == MarkerPrefix ? 2 : 1);
    return true;
}

// The choices Pick makes for the blocks, and the tables with the codes they add.
bool PickCodes(const TScanPoint& At, const std::vector<TRecoded>& Blocks, TSpliceTables& Tables,
               std::vector<int>& Picked, std::vector<std::size_t>& Index)
{
    int Room[TSpliceTables::Slots];
    for (int Slot = 0; Slot < TSpliceTables::Slots; ++Slot)
        Room[Slot] = Tables.Used[Slot] ? FreeRoom(Tables.Old[Slot]) : 0;
    if (!Pick(Blocks, 0, At.Bit, Room, Picked))
        return false;
    Index.assign(Blocks.size(), 0);
    for (int Slot = 0; Slot < TSpliceTables::Slots; ++Slot)
        if (Tables.Used[Slot] && !AddCodes(Slot, Blocks, Picked, Tables, Index))
            return false;
    return true;
}

}  // namespace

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
    TSpliceTables Tables;
    if (!Mcu || !LoadTables(S, Tables))
        return std::nullopt;
    const std::optional<std::vector<TRecoded>> Blocks = RecodedBlocks(S, *Mcu, At, Tables);
    std::vector<int> Picked;
    std::vector<std::size_t> Index;
    if (!Blocks || !PickCodes(At, *Blocks, Tables, Picked, Index))
        return std::nullopt;
    const std::optional<TBitWriter> Writer = CodeMcus(*Mcu, *Blocks, Picked, Index, Tables);
    if (!Writer)
        return std::nullopt;
    // The new bits must end where the old ones did within a byte.
    const std::size_t OldEnd = std::size_t(At.Bit) + Mcu->Bits.size();  // bits from At.Byte
    if (Writer->Bits.size() % 8 != OldEnd % 8)
        return std::nullopt;
    const std::optional<std::size_t> NextByte = ByteAfter(S, At, OldEnd);
    if (!NextByte)
        return std::nullopt;

    TJpegSplice Out;
    Out.Height = int(S.Height - Cut);
    std::vector<std::pair<int, const THuffmanTable*>> Redefined;
    for (int Slot = 0; Slot < TSpliceTables::Slots; ++Slot)
        if (Tables.Changed[Slot])
            Redefined.emplace_back(Slot, &Tables.New[Slot]);
    Out.CodesAdded = !Redefined.empty();
    PutHeader(S, *Places, Out.Height, Redefined, Out.Head);
    if (!PutMcus(S, Writer->Bits, *NextByte, Out))
        return std::nullopt;
    return Out;
}
