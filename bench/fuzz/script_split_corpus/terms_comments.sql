SET TERM ^ ;
CREATE PROCEDURE P AS BEGIN EXIT; END^
SET TERM ; ^
/* c ; */ select 'a;b' from "T;1"; -- x;
set term !! ;
execute block as begin end!!
