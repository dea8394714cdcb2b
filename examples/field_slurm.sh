#!/bin/sh
# A fragment field on a Slurm cluster: one array task per shard, then a merge
# that runs only once every shard has succeeded.
#   examples/field_slurm.sh FIELD.json SHARDS OUT_DIR
# fragtraj must be on PATH on the compute nodes, and OUT_DIR on a shared disk.
set -eu
description=$1 shards=$2 out=$3
mkdir -p "$out"
array=$(sbatch --parsable --array=1-"$shards" --cpus-per-task=16 --job-name=fragtraj-field \
  --output="$out/shard-%a.log" \
  --wrap="fragtraj field '$description' --quiet --threads \$SLURM_CPUS_PER_TASK --shard \$SLURM_ARRAY_TASK_ID/$shards --out '$out'")
sbatch --dependency=afterok:"$array" --job-name=fragtraj-field-merge --output="$out/merge.log" \
  --wrap="fragtraj field-merge '$out'/part-*-of-$shards.json --out '$out'"
