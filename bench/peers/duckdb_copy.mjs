// DuckDB's streaming COPY of a ";" feed to comma-separated CSV, with THREADS
// threads (2 when it is not set).
//   THREADS=N node duckdb_copy.mjs FEED.csv OUT.csv
import { DuckDBInstance } from '@duckdb/node-api';

const [feed, out] = process.argv.slice(2);
const literal = (text) => `'${text.replaceAll("'", "''")}'`;
const instance = await DuckDBInstance.create(':memory:', { threads: process.env.THREADS || '2' });
const connection = await instance.connect();
await connection.run(
  `COPY (SELECT * FROM read_csv(${literal(feed)}, delim=';', header=true, all_varchar=true, quote='"', escape='"'))
   TO ${literal(out)} (HEADER, DELIMITER ',')`);
