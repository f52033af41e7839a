// Record work on visit-sized records. Every routine scans the record text, so
// building a record of N entries costs O(N^2) characters in total and reading
// one key O(N); the "per_op" counter is the time of one call, which should
// grow about linearly with N (a square law here means a routine copies or
// rescans more than it must).
#include <benchmark/benchmark.h>

#include <QString>

#include "foundation/records.h"
#include "foundation/templates.h"

namespace {

QString keyOf(int i) { return QStringLiteral("Falt%1").arg(i); }

QString valueOf(int i) { return QStringLiteral("Värde nummer %1 för besöket").arg(i); }

QString recordOf(int entries)
{
    QString record;
    for (int i = 0; i < entries; ++i)
        record = SetRecordValue(keyOf(i), valueOf(i), record);
    return record;
}

void perOperation(benchmark::State& state, double operationsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * qint64(operationsPerIteration));
    state.counters["per_op"] = benchmark::Counter(
        operationsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_SetRecordValue(benchmark::State& state)
{
    const int n = int(state.range(0));
    QStringList keys, values;
    for (int i = 0; i < n; ++i) {
        keys << keyOf(i);
        values << valueOf(i);
    }
    for (auto _ : state) {
        QString record;
        for (int i = 0; i < n; ++i)
            record = SetRecordValue(keys.at(i), values.at(i), record);
        benchmark::DoNotOptimize(record);
    }
    perOperation(state, n);
}

// Replacing an entry in place, as the visit dialog does for each edited field.
void BM_SetRecordValueReplace(benchmark::State& state)
{
    const int n = int(state.range(0));
    QString record = recordOf(n);
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << keyOf(i);
    int round = 0;
    for (auto _ : state) {
        const QString v = (++round & 1) ? QStringLiteral("nytt") : QStringLiteral("gammalt");
        for (int i = 0; i < n; ++i)
            record = SetRecordValue(keys.at(i), v, record);
        benchmark::DoNotOptimize(record);
    }
    perOperation(state, n);
}

void BM_GetRecordValue(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString record = recordOf(n);
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << keyOf(i).toUpper(); // the folded match, as callers spell keys freely
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            QString v = GetRecordValue(keys.at(i), record);
            benchmark::DoNotOptimize(v);
        }
    }
    perOperation(state, n);
}

// A badge text with 30 placeholders spread over the record, some formatted.
void BM_ExpandTemplate(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString record = recordOf(n);
    const QString formats[] = {QString(), QStringLiteral(":12"), QStringLiteral(":2,5"),
                               QStringLiteral("[tag]-4"), QStringLiteral(":1,0&e,E")};
    QString templateText;
    for (int p = 0; p < 30; ++p)
        templateText += QStringLiteral("Fält %1: {%2%3} ").arg(p).arg(keyOf(p * (n - 1) / 29)).arg(formats[p % 5]);
    for (auto _ : state) {
        QString text = ExpandTemplate(templateText, record);
        benchmark::DoNotOptimize(text);
    }
    perOperation(state, 30);
}

} // namespace

BENCHMARK(BM_SetRecordValue)->Arg(50)->Arg(150)->Arg(500)->Complexity();
BENCHMARK(BM_SetRecordValueReplace)->Arg(50)->Arg(150)->Arg(500)->Complexity();
BENCHMARK(BM_GetRecordValue)->Arg(50)->Arg(150)->Arg(500)->Complexity();
BENCHMARK(BM_ExpandTemplate)->Arg(50)->Arg(150)->Arg(500)->Complexity();

BENCHMARK_MAIN();
