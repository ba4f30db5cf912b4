// How the built-in skins fill their tables: each skin keeps one table of
// steps (fills, copies, assignments), run in order, with its colours either
// written out or taken from the skin's palette.
#pragma once

#include <span>

#include "skins/Skins.h"

namespace SkinSteps {

// A colour of a step: written out, taken from the palette, or not given.
struct TSkinColor {
    enum TSource : uint8_t { NotGiven, Literal, Palette };
    constexpr TSkinColor() = default;
    constexpr TSkinColor(TColor AValue) : Value(AValue), Source(Literal) {}
    constexpr TSkinColor(int32_t AValue, TSource ASource) : Value(AValue), Source(ASource) {}

    TColor Value = clNone;
    TSource Source = NotGiven;
};

// Entry Index of the skin's palette.
constexpr TSkinColor Pal(int32_t Index) { return {Index, TSkinColor::Palette}; }

// The kind and colours of a body or borders entry; colours not given are
// clNone. Kind -1: the entry is left as it is.
struct TSkinEntryFill {
    int32_t Kind = -1;
    TSkinColor Colors[4];
};

constexpr TSkinEntryFill E(int32_t Kind, TSkinColor C1 = {}, TSkinColor C2 = {}, TSkinColor C3 = {},
                           TSkinColor C4 = {}) {
    return {Kind, {C1, C2, C3, C4}};
}

// Sets of states, bit n for state n.
constexpr uint8_t N = 1 << sknsNormal, D = 1 << sknsDisabled, H = 1 << sknsHotTrack, P = 1 << sknsPushed,
                  C = 1 << sknsChecked, X = 1 << sknsCheckedAndHotTrack, All = 63;

enum class TSkinStepOp : uint8_t { Fill, Copy, Assign, Reset, BordersKind, ListItems };

struct TSkinStep {
    TSkinStepOp Op;
    TSkSkinComponentsType Component;  // the one changed
    uint8_t States = 0;                // its states changed
    TSkinEntryFill Body = {}, Borders = {};
    TSkinColor Text = {};
    TSkSkinComponentsType Source = skncDock;
    TSkSkinStatesType SourceState = sknsNormal;
    int32_t Amount = 0, Amount2 = 0;
};

// Body, Borders and Text of the States of Component, each where given.
constexpr TSkinStep Fill(TSkSkinComponentsType Component, uint8_t States, TSkinEntryFill Body,
                         TSkinEntryFill Borders = {}, TSkinColor Text = {}) {
    return {TSkinStepOp::Fill, Component, States, Body, Borders, Text};
}
constexpr TSkinStep Text(TSkSkinComponentsType Component, uint8_t States, TSkinColor Color) {
    return Fill(Component, States, {}, {}, Color);
}
// All six categories of Source onto Target.
constexpr TSkinStep Copy(TSkSkinComponentsType Source, TSkSkinComponentsType Target) {
    return {.Op = TSkinStepOp::Copy, .Component = Target, .Source = Source};
}
// One category of Source onto the States of Target.
constexpr TSkinStep Assign(TSkSkinComponentsType Target, uint8_t States, TSkSkinComponentsType Source,
                           TSkSkinStatesType SourceState) {
    return {.Op = TSkinStepOp::Assign, .Component = Target, .States = States, .Source = Source,
            .SourceState = SourceState};
}
constexpr TSkinStep Reset(TSkSkinComponentsType Component, uint8_t States) {
    return {.Op = TSkinStepOp::Reset, .Component = Component, .States = States};
}
// The corner kind of the borders, their colours kept.
constexpr TSkinStep BordersKind(TSkSkinComponentsType Component, uint8_t States, int32_t Kind) {
    return {.Op = TSkinStepOp::BordersKind, .Component = Component, .States = States, .Amount = Kind};
}
// The list items of every skin: HotTrack, Checked and CheckedAndHotTrack
// from one category, then HotTrack brightened by Brighten and
// CheckedAndHotTrack darkened by Darken.
constexpr TSkinStep ListItems(TSkSkinComponentsType Source, TSkSkinStatesType SourceState, int32_t Brighten,
                              int32_t Darken) {
    return {.Op = TSkinStepOp::ListItems, .Component = skncListItem, .Source = Source, .SourceState = SourceState,
            .Amount = Brighten, .Amount2 = Darken};
}

void ApplySkinSteps(TSkSkinOptions* Skin, std::span<const TSkinStep> Steps, std::span<const TColor> Palette = {});

}  // namespace SkinSteps
