#pragma once

#include "cli/Command.h"

#include "core/view/TCurveCompare.h"

// One picture of a data file as CSV (the records a drawing shows) or as a PNG of its curves, drawn
// without a display as the data view exports it, optionally with a reference run laid under it.
class ExportRunCommand : public Command {
public:
    QString Name() const override { return QStringLiteral("export-run"); }
    QString Arguments() const override {
        return QStringLiteral("FILE.dat --picture N (--csv OUT.csv | --png OUT.png [--reference FILE2.dat:M] "
                              "[--width PX] [--align start|change])");
    }
    QString Summary() const override {
        return QStringLiteral("write the drawn records of picture N as CSV, or its curves as a PNG");
    }
    void Parse(const QStringList& arguments) override;
    int Run(CliContext& context) override;

private:
    int WritePng(CliContext& context, const std::vector<TDataRecord>& drawn, const QDateTime& start);

    QString m_file;
    int m_picture = 0;
    QString m_csv;
    QString m_png;
    QString m_referenceFile;
    int m_referencePicture = 0; // counted from 1; 0: none
    int m_width = 1600;
    CurveCompare::Align m_align = CurveCompare::Align::Start;
};
