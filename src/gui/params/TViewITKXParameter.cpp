/*
 * Defines the three parameter pages of the VfTkx window, set point up, set point down and options,
 * from the shared ParameterRows helpers and hands them to the base class's Build in the
 * constructor. The up and down pages mix the helpers' ramp and loop rows with single edits. The
 * options page appends whole helper groups and a few rows written out in full.
 */
#include "gui/params/TViewITKXParameter.h"

#include "core/base/Language.h"

namespace {
using namespace ParameterRows;

std::vector<TParameterPage> Pages() {
    std::vector<TParameterControl> up{Edit("StartSpeedUp", 34, "V"), Edit("OffsetInvUp", 35, "%")};
    Append(up, Ramps("Up"));
    Append(up, Loop("Inv", "Up"));
    up.push_back(Edit("FlowCalUp", 253, ""));
    up.push_back(Edit("NOpenValve", 259, "Hz"));

    const std::vector<TParameterControl> ramps = Ramps("Dn");
    // Ramps returns six rows in the order Accel, Fast, Decel, Slow, SoftStop, Relevel; this page
    // interleaves them by index with crossover and decel edits, so a change in that order moves
    // rows here.
    std::vector<TParameterControl> down{Edit("StartSpeedDn", 34, "V"),
                                        Edit("OffsetSolDn", 47, "V"),
                                        Edit("OffsetInvDn", 35, "%"),
                                        ramps[0],
                                        Edit("CrossOverSolInv", 48, "V"),
                                        Edit("CrossOverTime", 49, "s"),
                                        ramps[1],
                                        ramps[2],
                                        Edit("DecelOffSol", 50, "V"),
                                        ramps[3],
                                        ramps[4],
                                        ramps[5],
                                        List("DBLookupComboBoxTKXOp", "TKXOpDn", 51, "OnOff")};
    Append(down, Loop("Sol", "Dn"));
    Append(down, Loop("Inv", "Dn"));
    down.push_back(Edit("FlowCalDn", 253, ""));

    std::vector<TParameterControl> options{List("DBLookupComboBoxValveType", "ValveType", 57, "ValveType"),
                                           List("DBLookupComboBoxSIUType", "SIUType", 58, "SIUType")};
    Append(options, Supervision());
    Append(options, IntermediateSpeeds({"EditKAccel", "EditKAccel2", "EditKAccel3"}));
    Append(options, {List("DBLookupComboBoxOutputRange", "InvDemand", 71, "OutputRangeType"),
                     List("DBLookupComboBoxInvStatus", "FUError", 72, "InvStatus_")});
    Append(options, Functions());
    // These rows are written out in full because their control names do not follow the Edit plus
    // field rule; the final true makes them leveled, so PrepareWindow enables them by password
    // level.
    Append(options, {List("DBLookupComboBoxAuxSpeed", "AuxSpeed", 289, "AuxSpeed_"),
                     {"DBEditAuxCurve", "AuxCurve", 270, "", "", "", true},
                     {"EditHWZero", "HWZero", 530, "", "", "", true},
                     {"EditFBFactor", "FBFactor", 531, "", "", "", true},
                     {"EditIOffset", "PSFactor", 532, "", "", "", true},
                     {"EditIFactor", "IFactor", 533, "", "", "", true},
                     {"EditUFactor", "UFactor", 534, "", "", "", true}});
    // Tabs appear in this order; Build adds the information page after them.
    return {{"TabSheetSetPointUp", 25, up}, {"TabSheetSetPointDown", 26, down}, {"TabSheetSecurity", 27, options}};
}
} // namespace

TViewITKXParameter::TViewITKXParameter(TParameterWindowContext context, QWidget* parent)
    : TViewParameter(std::move(context), Family::VfTkx, parent) {
    setObjectName(QStringLiteral("ViewITKXParameter"));
    // Build calls the virtual CaptionText, so it runs from this constructor, where the override is
    // reached, and not from the base constructor, where it would not be.
    Build(Pages());
}

QString TViewITKXParameter::CaptionText() const {
    return Text(21);
}
