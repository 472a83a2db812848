// Polars reading a ";" feed with every column as text and writing it as
// comma-separated CSV; its threads come from POLARS_MAX_THREADS.
//   node polars_copy.js FEED.csv OUT.csv
const pl = require('nodejs-polars');

const [feed, out] = process.argv.slice(2);
const frame = pl.readCSV(feed, { sep: ';', inferSchemaLength: 0, quoteChar: '"' });
frame.writeCSV(out);
