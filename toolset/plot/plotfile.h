// Plot files: module plots (GFF "PTM ", type 2065: props named by resref) and plot templates
// (GFF "PTT ", type 2066: every blueprint embedded), their names for lists, and the free plot
// ID among the module's plots.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

class CResGFF;
struct CResStruct;
class TKRTemplate;
class TPlotCastMember;
class TPlotNode;
class TPlotProp;
class TPlotSummary;

class TPlotFile {
public:
    static constexpr uint16_t kModulePlotType = 2065;
    static constexpr uint16_t kPlotTemplateType = 2066;
    static constexpr int32_t kPlotIdCount = 1000;

    TPlotFile() = default;
    ~TPlotFile() = default;

    // Read the plot into `plot` (its lists are appended to, its generated resources replaced).
    // False for a missing or damaged file; PlotResRef is set either way.
    bool ReadPTM(TPlotSummary* plot, const CResRef& resRef);
    bool ReadPTT(TPlotSummary* plot, const CResRef& resRef);
    // Write the plot into the work folder as <resref>.ptm / .ptt, the resref in the case it was
    // given, then rescan the folder; true when the file was written.
    bool WritePTM(const TPlotSummary* plot, const CResRef& resRef);
    bool WritePTT(const TPlotSummary* plot, const CResRef& resRef);
    // The lowest ID 0..999 no module plot uses; -1 when all are taken.
    int32_t GetFreePlotId();
    // The plot's name in the editing language; "" when it does not load or has no text.
    CExoString ReadPlotName(const CResRef& resRef, bool isTemplate);

    // A new creature, door or placeable blueprint loaded by resref in either form; null for any
    // other type or when it does not load.
    static TKRTemplate* LoadTemplate(int32_t type, const CResRef& resRef);
    // 2027, 2042 or 2044 by kind; 0xFFFF for null or another kind.
    static uint16_t GetTemplateResType(const TKRTemplate* blueprint);
    static CExoString GetTemplateResRefText(const TKRTemplate* blueprint);

private:
    bool ReadPlot(TPlotSummary* plot, const CResRef& resRef, uint16_t type);
    bool WritePlot(const TPlotSummary* plot, const CResRef& resRef, uint16_t type);
    // Each read overwrites `ok`, the reader's one success flag.
    void ReadCastMember(CResGFF& gff, const CResStruct& element, TPlotCastMember& member, bool& ok);
    bool ReadProp(CResGFF& gff, const CResStruct& element, TPlotProp& prop, bool isTemplate, bool& ok);
    void ReadNode(CResGFF& gff, const CResStruct& element, TPlotSummary& plot, TPlotNode& node, bool& ok);
};
