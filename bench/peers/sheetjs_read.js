// Reads a workbook with SheetJS (the npm package xlsx), as an application
// that loads a sheet does: the file, then the first sheet as rows of values.
const XLSX = require("xlsx");
const book = XLSX.readFile(process.argv[2], { dense: true });
const rows = XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], { header: 1, raw: false });
process.stdout.write(`${rows.length} rows\n`);
