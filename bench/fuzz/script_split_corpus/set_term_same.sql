  set term ;; ;
select 1 from rdb$database;
set term ; ;
set term ^ ;
commit;^
commit /* x */ ;^
set term ^ ^
set term ; ^
set term ;x ;
select 2 from rdb$database;